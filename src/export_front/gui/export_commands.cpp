#include "export_front/gui/export_commands.h"

#include <QApplication>

#include "export_front/export.h"
#include "export_front/export_writers.h"
#include "export_front/gui/espresso_dialog.h"
#include "export_front/gui/fuzphy_dialog.h"
#include "export_front/gui/mulva_dialog.h"
#include "export_front/gui/quadrell_copy_dialog.h"
#include "export_front/gui/sdf_dialog.h"
#include "export_front/gui/syntax_dialog.h"
#include "export_front/gui/tabelkop_dialog.h"
#include "export_front/gui/taxal_dialog.h"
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

// The one-file dialog serves several exports, each with its own title.
bool showTabelkopDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  const bool evvegeta = entry.nMode == 13;
  TabelkopDialog dialog(exporter, evvegeta ? "Export to EVVEGETA format" : "Export to TABHEAD input file",
                        evvegeta ? 30 : 38, evvegeta ? "qdexport.prj" : "qdhabitx.xas", !evvegeta, activeWindow());
  dialog.setWriter([&exporter, &entry](Meter& progress) { entry.run(exporter, progress); });
  dialog.exec();
  return dialog.exported();
}

} // namespace

void registerExportCommands()
{
  export_writers::installDialog("Dialog_Export_Quadrell", &showDialog<QuadrellCopyDialog>);
  export_writers::installDialog("Dialog_Export_Tabelkop", &showTabelkopDialog);
  export_writers::installDialog("Dialog_Export_Sdf", &showDialog<SdfDialog>);
  export_writers::installDialog("Dialog_Export_Espresso", &showDialog<EspressoDialog>);
  export_writers::installDialog("Dialog_Export_Mulva", &showDialog<MulvaDialog>);
  export_writers::installDialog("Dialog_Export_Syntax", &showDialog<SyntaxDialog>);
  export_writers::installDialog("Dialog_Export_Taxal", &showDialog<TaxalDialog>);
  export_writers::installDialog("Dialog_Export_FuzPhy", &showDialog<FuzphyDialog>);
  export_writers::installDialog("Dialog_Export_Releves32", &showReleveSheetsDialog);
  export_writers::installDialog("Dialog_Export_Xml32", &showDialog<XmlExportDialog>);
  export_writers::installDialog("Dialog_Export_Xml32CE", &showDialog<XmlCeExportDialog>);
  CommandRegistry& registry = CommandRegistry::instance();
  for (const ExportWriterEntry& entry : export_writers::table()) {
    const int mode = entry.nMode;
    registry.add("_EXPORT:" + std::to_string(mode), [mode] { EXPORT_(mode); });
  }
}
