#include "export_front/gui/export_commands.h"

#include <QApplication>

#include "export_front/export.h"
#include "export_front/export_writers.h"
#include "export_front/gui/cornell_export_dialog.h"
#include "export_front/gui/juice_export_dialog.h"
#include "export_front/gui/quadrell_copy_dialog.h"
#include "export_front/gui/releve_sheets_dialog.h"
#include "export_front/gui/xml_ce_export_dialog.h"
#include "export_front/gui/xml_export_dialog.h"
#include "species/flora.h"
#include "foundation/command_registry.h"

namespace {

QWidget* activeWindow() { return QApplication::activeWindow(); }

// Shows an export's option dialog, which runs the writer on "&Export".
template <class Dialog>
bool showDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  Dialog dialog(exporter, activeWindow());
  dialog.setWriter([&exporter, &entry](Meter& progress) { entry.run(exporter, progress); });
  dialog.exec();
  return dialog.exported();
}

bool showReleveSheetsDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // The ecological columns are read from the species list's side table while the dialog is open.
  FLORA* flora = OFLORA();
  const bool connected = flora && flora->EcoConnect();
  ReleveSheetsDialog dialog(exporter, activeWindow());
  dialog.setWriter([&exporter, &entry](Meter& progress) { entry.run(exporter, progress); });
  dialog.exec();
  if (connected)
    flora->EcoDisConnect();
  return dialog.exported();
}

bool showCornellDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // The species exclusion lists the ecological fields of the species list's side table.
  FLORA* flora = OFLORA();
  const bool connected = flora && flora->EcoConnect();
  CornellExportDialog dialog(exporter, activeWindow());
  dialog.setWriter([&exporter, &entry](Meter& progress) { entry.run(exporter, progress); });
  dialog.exec();
  if (connected)
    flora->EcoDisConnect();
  return dialog.exported();
}

bool showJuiceDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  JuiceExportDialog dialog(exporter, activeWindow());
  dialog.setWriter([&exporter, &entry](Meter& progress) { entry.run(exporter, progress); });
  dialog.exec();
  return dialog.exported();
}

} // namespace

void registerExportCommands()
{
  export_writers::installDialog("Dialog_Export_Quadrell", &showDialog<QuadrellCopyDialog>);
  export_writers::installDialog("Dialog_Export_Cornell", &showCornellDialog);
  export_writers::installDialog("Dialog_Export_Juice", &showJuiceDialog);
  export_writers::installDialog("Dialog_Export_Releves32", &showReleveSheetsDialog);
  export_writers::installDialog("Dialog_Export_Xml32", &showDialog<XmlExportDialog>);
  export_writers::installDialog("Dialog_Export_Xml32CE", &showDialog<XmlCeExportDialog>);
  CommandRegistry& registry = CommandRegistry::instance();
  for (const ExportWriterEntry& entry : export_writers::table()) {
    const int mode = entry.nMode;
    registry.add("_EXPORT:" + std::to_string(mode), [mode] { EXPORT_(mode); });
  }
}
