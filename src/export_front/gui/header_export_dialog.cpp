/*
 * Collects the options for writing header fields to a file in one of five formats. The format
 * drives the rest: formatChosen() proposes matching data and structure file names, and
 * targetFile() settles the extension of the file to be written. checkOptions() tests the choices,
 * and collectOptions() stores them in the exporter's aInfo and aHabPicks. The Export button
 * follows the field picker and stays disabled while no field is picked.
 */
#include "export_front/gui/header_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "export/exp_header.h"
#include "export_front/export.h"
#include "export_front/gui/field_picker.h"
#include "foundation/files/file_functions.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/settings/gui/global_dialogs.h"
#include "foundation/files/option_slots.h"
#include "foundation/office/write2excel.h"
#include "platform/paths/paths.h"

namespace {

constexpr int kHelpTopic = 31;
constexpr int kPathWidth = 255;
// The slot holds the number of all header fields on offer, not of the picked ones.
constexpr size_t kFieldCountSlot = 6;
// The order matters: the row in the combo box plus one is used as the format number, so the first
// entry is format 1. Moving an entry changes the format that is exported.
const char* const kFormats[] = {"MS Excel", "SDF", "Delimited", "Dbase III+", "Cornell condensed"};

} // namespace

// The default branch serves the spreadsheet format and also any number not listed. Either of the
// two Excel checks is enough for .xlsx; otherwise the older .xls is proposed.
std::string HeaderExportDialog::defaultFile(int format)
{
  switch (format) {
  case HeaderExportOptions::Fixed:
  case HeaderExportOptions::Delimited: return "qdhabitx.exp";
  case HeaderExportOptions::Dbase: return "qdhabitx.dbf";
  case HeaderExportOptions::Cornell: return "qdhabitx.cc!";
  default: return ISEXCEL2007INSTALLED() || ISEXCEL2010INSTALLED() ? "qdhabitx.xlsx" : "qdhabitx.xls";
  }
}

std::string HeaderExportDialog::defaultStructure(int format)
{
  return format == HeaderExportOptions::Fixed || format == HeaderExportOptions::Delimited ? "qdhabitx.str" : "";
}

HeaderExportDialog::HeaderExportDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export header data", kHelpTopic, defaultFile(HeaderExportOptions::Spreadsheet), parent)
{
  setObjectName("Dialog_Export_Header");
  QVBoxLayout* layout = optionsLayout();
  auto* structureRow = new QHBoxLayout;
  structureRow->addWidget(new QLabel("Structure file", this));
  m_structure = dialog_controls::paddedEntry(104, "", kPathWidth, this);
  // Starts disabled because the first format, the spreadsheet, has no structure file;
  // formatChosen() enables it for the formats that have one.
  m_structure->setEnabled(false);
  structureRow->addWidget(m_structure, 1);
  layout->addLayout(structureRow);
  auto* formatRow = new QHBoxLayout;
  formatRow->addWidget(new QLabel("Format", this));
  m_format = new QComboBox(this);
  m_format->setObjectName(dialog_controls::controlName(106));
  for (const char* f : kFormats)
    m_format->addItem(f);
  formatRow->addWidget(m_format, 1);
  layout->addLayout(formatRow);
  m_exclude = new QCheckBox("Exclude releves that have no species", this);
  m_exclude->setObjectName(dialog_controls::controlName(105));
  m_exclude->setChecked(true);
  layout->addWidget(m_exclude);
  layout->addWidget(new QLabel("Header fields", this));
  m_fields = new FieldPicker(FieldPicker::labelsOf(exporter.aComHabFlds), 103, 107, 108, "Header data", this);
  layout->addWidget(m_fields, 1);
  exportButton()->setEnabled(false);
  connect(m_fields, &FieldPicker::changed, this, [this] { exportButton()->setEnabled(!m_fields->picked().empty()); });
  // activated comes only from a choice by the user, also when the same entry is chosen again. Code
  // that sets the index does not trigger formatChosen().
  connect(m_format, &QComboBox::activated, this, [this](int index) { formatChosen(index + 1); });
}

// Both names are replaced by the defaults of the new format, so a name typed earlier is lost. A
// format without a structure file empties and disables that entry, which makes checkOptions() skip
// its file test.
void HeaderExportDialog::formatChosen(int format)
{
  setFileName(defaultFile(format));
  const std::string structure = defaultStructure(format);
  dialog_controls::setEntryText(m_structure, structure);
  m_structure->setEnabled(!structure.empty());
  if (format == HeaderExportOptions::Delimited)
    runDefFormat();
}

// The workbook is saved as .xlsx, the dBase table as .dbf, whatever the name's extension.
std::string HeaderExportDialog::targetFile() const
{
  const std::string file = fileName();
  // m_format is null until the constructor has made the combo box; a call before that gets the
  // name as it was entered.
  if (file.empty() || !m_format)
    return file;
  switch (m_format->currentIndex() + 1) {
  case HeaderExportOptions::Spreadsheet: return excelFileName(file);
  case HeaderExportOptions::Dbase: return paths::replaceExtension(file, "") + ".dbf";
  default: return file;
  }
}

// An empty structure name is accepted, as not all formats have one. Any other name is left to
// FILEEXISTS, together with the chosen folder.
bool HeaderExportDialog::checkOptions()
{
  if (m_fields->picked().empty())
    return false;
  const std::string structure = dialog_controls::trimmedText(m_structure);
  return structure.empty() || FILEEXISTS(structure, folderName(), true);
}

void HeaderExportDialog::collectOptions()
{
  // Starts from what aInfo already holds and then replaces the three options that the dialog
  // shows.
  HeaderExportOptions options = HeaderExportOptions::fromInfo(exporter().aInfo);
  options.structureFile = dialog_controls::trimmedText(m_structure);
  options.excludeEmpty = m_exclude->isChecked();
  options.format = m_format->currentIndex() + 1;
  fillInfo([&](std::vector<XbValue>& info) {
    options.toInfo(info);
    // Has to follow toInfo(), so that the padded form of the name is the one that remains in this
    // element.
    info[2] = XbValue::text(export_front::padded(options.structureFile));
    option_slots::put(info, kFieldCountSlot, XbValue::number(static_cast<double>(exporter().aComHabFlds.size())));
  });
  exporter().aHabPicks = m_fields->picked();
}
