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
#include "export_front/gui/xml_export_dialog.h"
#include "species/flora.h"
#include "foundation/command_registry.h"

namespace {

QWidget* activeWindow() { return QApplication::activeWindow(); }

bool showXmlDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  XmlExportDialog dialog(exporter, activeWindow());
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

bool showQuadrellCopyDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  QuadrellCopyDialog dialog(exporter, activeWindow());
  dialog.setWriter([&exporter, &entry](Meter& progress) { entry.run(exporter, progress); });
  dialog.exec();
  return dialog.exported();
}

// Shows a dialog made for the export and runs its writer on Export.
template <class Dialog, class... Args>
bool showDialog(EXPORT& exporter, const ExportWriterEntry& entry, Args&&... args)
{
  Dialog dialog(exporter, std::forward<Args>(args)..., activeWindow());
  dialog.setWriter([&exporter, &entry](Meter& progress) { entry.run(exporter, progress); });
  dialog.exec();
  return dialog.exported();
}

// The one-file dialog serves several exports, each with its own title.
bool showTabelkopDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  if (entry.nMode == 13)
    return showDialog<TabelkopDialog>(exporter, entry, QString("Export to EVVEGETA format"), 30,
                                      std::string("qdexport.prj"), false);
  return showDialog<TabelkopDialog>(exporter, entry, QString("Export to TABHEAD input file"), 38,
                                    std::string("qdhabitx.xas"), true);
}

} // namespace

void registerExportCommands()
{
  export_writers::installDialog("Dialog_Export_Tabelkop", &showTabelkopDialog);
  export_writers::installDialog("Dialog_Export_Sdf", &showDialog<SdfDialog>);
  export_writers::installDialog("Dialog_Export_Espresso", &showDialog<EspressoDialog>);
  export_writers::installDialog("Dialog_Export_Mulva", &showDialog<MulvaDialog>);
  export_writers::installDialog("Dialog_Export_Syntax", &showDialog<SyntaxDialog>);
  export_writers::installDialog("Dialog_Export_Taxal", &showDialog<TaxalDialog>);
  export_writers::installDialog("Dialog_Export_FuzPhy", &showDialog<FuzphyDialog>);
  export_writers::installDialog("Dialog_Export_Quadrell", &showQuadrellCopyDialog);
  export_writers::installDialog("Dialog_Export_Releves32", &showReleveSheetsDialog);
  export_writers::installDialog("Dialog_Export_Xml32", &showXmlDialog);
  CommandRegistry& registry = CommandRegistry::instance();
  for (const ExportWriterEntry& entry : export_writers::table()) {
    const int mode = entry.nMode;
    registry.add("_EXPORT:" + std::to_string(mode), [mode] { EXPORT_(mode); });
  }
}
