/*
 * Chooses the map format and checks the file to be written for it. The id of the checked radio
 * button is the format number, used alike for the proposed name, the checks and the slot in aInfo.
 * QuickMap has its own path through checkFile() and targetFile(), since its file name follows
 * rules of its own; the other formats use the checks of the base dialog.
 */
#include "export_front/gui/map_export_dialog.h"

#include <QButtonGroup>

#include "export_front/export.h"
#include "export_front/gui/export_controls.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/option_slots.h"
#include "foundation/ui/ui.h"
#include "maps/exp_map.h"
#include "platform/paths/paths.h"

namespace {
constexpr int kHelpTopic = 93;
constexpr int kQuickMap = static_cast<int>(MapFileFormat::QuickMap);
}

MapExportDialog::MapExportDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to mapping file", kHelpTopic, MapFileOptions().file, parent)
{
  setObjectName("Dialog_Export_Map");
  setMinimumWidth(export_controls::kDialogWidth);
  m_format = export_controls::radioGroup(optionsLayout(), "Format",
                                         {{104, "Great Britain (GINMAP-format)"},
                                          {105, "South Africa"},
                                          {106, "Greece"},
                                          {107, "DMAP-format"},
                                          {108, "QuickMap data file (Spain only)"}},
                                         1, this);
  // idClicked comes from clicks by the user, and each one replaces the name entered before with
  // the default of that format.
  connect(m_format, &QButtonGroup::idClicked, this,
          [this](int id) { setFileName(id == kQuickMap ? "qdexport.dbf" : "qdexport.map"); });
}

// For QuickMap the tests run from cheap to final: a name must be given, quickMapRefusal() must
// find no objection, an existing file needs the user's consent, and last the folder is tried. The
// first failure returns false.
bool MapExportDialog::checkFile()
{
  if (m_format->checkedId() != kQuickMap)
    return ExportDialog::checkFile();
  const std::string folder = folderName(), file = fileName();
  if (file.empty()) {
    ui().alert("Empty file name");
    return false;
  }
  // The text returned is the reason for refusing; an empty one means that the name and folder can
  // be used.
  if (const std::string why = map_file::quickMapRefusal(folder, file); !why.empty()) {
    ui().stop(why);
    return false;
  }
  // Built from targetFile() and not from the name as typed, so that the overwrite question is
  // about the file that will really be written.
  const std::string shown = paths::withSlash(paths::fromDos(folder)) + targetFile();
  if (paths::isFile(shown) && !ui().yesNo("File '" + shown + "' exists. Overwrite ?", Preset::No))
    return false;
  // The folder must take new files.
  return FILEEXISTS("", folder);
}

std::string MapExportDialog::targetFile() const
{
  return m_format->checkedId() == kQuickMap ? paths::fromDisk(map_file::quickMapFile(fileName())) : fileName();
}

void MapExportDialog::collectOptions()
{
  option_slots::put(exporter().aInfo, 3, XbValue::number(m_format->checkedId()));
}
