/*
 * Connects the export writers to their option dialogs and makes every export available as a
 * command. Each show function prepares what its dialog needs, constructs it on the active window
 * and returns whether something was exported. Most hand over to runDialog(), which gives the
 * dialog a callback that starts the writer, so the writer runs while the dialog is open.
 * registerExportCommands() installs these functions under dialog names and then adds one command
 * for each entry of the writers' table.
 */
#include "export_front/gui/export_commands.h"

#include <QApplication>

#include "export_front/export.h"
#include "export_front/export_writers.h"
#include "export_front/gui/checklist_dialog.h"
#include "export_front/gui/cornell_export_dialog.h"
#include "export_front/gui/etikettes_dialog.h"
#include "export_front/gui/kartoba_dialog.h"
#include "databank/esveg_mapping.h"
#include "export_front/gui/access_export_dialog.h"
#include "export_front/gui/darwin_core_dialog.h"
#include "export_front/gui/esveg_export_dialog.h"
#include "foundation/office/access_database.h"
#include "export_front/gui/juice_export_dialog.h"
#include "export_front/gui/lvd_export_dialog.h"
#include "export_front/gui/ndff_export_dialog.h"
#include "export/header_cornell.h"
#include "export_front/gui/espresso_dialog.h"
#include "export_front/gui/fuzphy_dialog.h"
#include "export_front/gui/header_chart_dialog.h"
#include "export_front/gui/header_export_dialog.h"
#include "export_front/gui/spectra_export_dialog.h"
#include "export_front/gui/header_variables_dialog.h"
#include "export_front/gui/google_earth_dialog.h"
#include "export_front/gui/map_export_dialog.h"
#include "export_front/gui/mulva_dialog.h"
#include "export_front/gui/shapefile_export_dialog.h"
#include "export_front/gui/quadrell_copy_dialog.h"
#include "export_front/gui/sdf_dialog.h"
#include "export_front/gui/syntax_dialog.h"
#include "export_front/gui/syntaxon_export_dialog.h"
#include "export_front/gui/tabelkop_dialog.h"
#include "export_front/gui/table_export_dialog.h"
#include "export_front/gui/taxal_dialog.h"
#include "export_front/gui/releve_sheets_dialog.h"
#include "export_front/gui/xml_ce_export_dialog.h"
#include "export_front/gui/xml_export_dialog.h"
#include "species/flora.h"
#include "foundation/ui/command_registry.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "foundation/settings/vegtool_settings.h"

namespace {

// Null when no window of the application is active; the dialog then opens without a parent.
QWidget* activeWindow() { return QApplication::activeWindow(); }

// Shows an export's option dialog, which runs the writer on "&Export".
template <class Dialog>
bool runDialog(Dialog& dialog, EXPORT& exporter, const ExportWriterEntry& entry)
{
  // The callback captures the exporter and the entry by reference. That holds because exec() does
  // not return until the dialog is closed, and both outlive this call.
  dialog.setWriter([&exporter, &entry](Meter& progress) { entry.run(exporter, progress); });
  dialog.exec();
  return dialog.exported();
}

// Serves any dialog that needs no preparation and is constructed from an exporter and a parent; an
// instance of it can be installed directly as a show function.
template <class Dialog>
bool showDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  Dialog dialog(exporter, activeWindow());
  return runDialog(dialog, exporter, entry);
}

bool showReleveSheetsDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // The ecological columns are read from the species list's side table while the dialog is open.
  FLORA* flora = OFLORA();
  // False without a species list or when connecting fails. The dialog opens all the same, and only
  // a connection that succeeded here is closed again afterwards.
  const bool connected = flora && flora->EcoConnect();
  ReleveSheetsDialog dialog(exporter, activeWindow());
  const bool exported = runDialog(dialog, exporter, entry);
  // The dialog object still exists at this point and is destroyed on return, so its destructor
  // must not need the side table.
  if (connected)
    flora->EcoDisConnect();
  return exported;
}

bool showHeaderDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // Has to come before the dialog is constructed, as a constructor may already read the exporter's
  // field lists.
  exporter.ComHabFlds();
  HeaderExportDialog dialog(exporter, activeWindow());
  return runDialog(dialog, exporter, entry);
}

// Shows a dialog that lists the fields of the species list's side table,
// connected while the dialog is open.
template <class Dialog>
bool showWithEcoFields(EXPORT& exporter, const ExportWriterEntry& entry)
{
  FLORA* flora = OFLORA();
  const bool connected = flora && flora->EcoConnect();
  // The labels are copied as trimmed strings after connecting, so they do not depend on the
  // connection. Without a species list the dialog gets an empty list of labels.
  std::vector<std::string> ecoLabels;
  if (flora)
    for (const EcoEntry& e : flora->aEco)
      ecoLabels.push_back(xbase_text::trim(e.longAlias));
  Dialog dialog(exporter, ecoLabels, activeWindow());
  const bool exported = runDialog(dialog, exporter, entry);
  if (connected)
    flora->EcoDisConnect();
  return exported;
}

bool showTableDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // Workbooks are written by the program itself: the look-up only shows its message.
  ui().waitMessage("Checking Excel version...", "", [](WaitMessage&) {});
  // The header fields are prepared here because showWithEcoFields() only takes care of the species
  // list's side.
  exporter.ComHabFlds();
  return showWithEcoFields<TableExportDialog>(exporter, entry);
}

bool showSyntaxonDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  SyntaxonExportDialog dialog(exporter, activeWindow());
  return runDialog(dialog, exporter, entry);
}

// The one-file dialog serves several exports, each with its own title.
bool showTabelkopDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // Export 13 gets the EVVEGETA title, help topic 30, qdexport.prj and a false flag; any other
  // number gets the TABHEAD title, topic 38, qdhabitx.xas and a true flag.
  const bool evvegeta = entry.nMode == 13;
  TabelkopDialog dialog(exporter, evvegeta ? "Export to EVVEGETA format" : "Export to TABHEAD input file",
                        evvegeta ? 30 : 38, evvegeta ? "qdexport.prj" : "qdhabitx.xas", !evvegeta, activeWindow());
  return runDialog(dialog, exporter, entry);
}

// The VEGTOOL relevé file goes into the program's own folder unless the user picks another.
bool showVegtoolDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  TabelkopDialog dialog(exporter, "Export to Vegtool input file", 41, "qdexport.opn", false, activeWindow());
  // The class is shared with the TABHEAD and EVVEGETA exports, so the name is set per use. It
  // differs from "Dialog_Export_Tabelkop" only in the capital K, and both names are registered
  // below: keep the case exactly.
  dialog.setObjectName("Dialog_Export_TabelKop");
  // Done before the dialog is run, so the folder is in place when the user first sees it.
  dialog.presetFolder(vegtool_settings::subfolder("opn"));
  return runDialog(dialog, exporter, entry);
}

bool showChecklistDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // The families come from the species list's side table.
  FLORA* flora = OFLORA();
  // Connected before the dialog is constructed and released after it has closed, so both its
  // constructor and the writer it runs can use the side table.
  const bool connected = flora && flora->EcoConnect();
  ChecklistDialog dialog(exporter, activeWindow());
  const bool exported = runDialog(dialog, exporter, entry);
  if (connected)
    flora->EcoDisConnect();
  return exported;
}

bool showCornellDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // The species exclusion lists the ecological fields of the species list's side table.
  FLORA* flora = OFLORA();
  const bool connected = flora && flora->EcoConnect();
  // Both preparations, the side table and the header fields, precede the constructor; the early
  // connection also covers the writer, which runs inside runDialog().
  exporter.ComHabFlds();
  CornellExportDialog dialog(exporter, activeWindow());
  const bool exported = runDialog(dialog, exporter, entry);
  if (connected)
    flora->EcoDisConnect();
  return exported;
}

bool showJuiceDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  exporter.ComHabFlds();
  JuiceExportDialog dialog(exporter, activeWindow());
  return runDialog(dialog, exporter, entry);
}

// Before its dialog the shapefile export needs user-defined fields to take the coordinates from.
bool showShapefileDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // With no labels the export ends here as not exported and no dialog appears. Otherwise the same
  // list is handed to the dialog, so it is not looked up twice.
  const std::vector<std::string> labels = export_front::coordinateLabels(exporter);
  if (labels.empty())
    return false;
  exporter.ComHabFlds();
  ShapefileExportDialog dialog(exporter, labels, activeWindow());
  return runDialog(dialog, exporter, entry);
}

// The header-data chart's dialog stays open: it draws or saves as often as asked.
bool showGraphicsDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  exporter.ComHabFlds(true);
  HeaderChartDialog dialog(exporter, activeWindow());
  // Sets the writer itself instead of using runDialog(), because the result is read differently:
  // since the dialog can run the writer several times, ranOnce() is asked rather than exported().
  dialog.setWriter([&exporter, &entry](Meter& progress) { entry.run(exporter, progress); });
  dialog.exec();
  return dialog.ranOnce();
}

// The database application is looked up first (here: the driver that writes the file).
bool showAccessDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // The result of the look-up is not used: the dialog opens whatever it finds.
  ui().waitMessage("Checking Access version...", "", [](WaitMessage&) { ISACCESS2007INSTALLED(); });
  return showDialog<AccessExportDialog>(exporter, entry);
}

// The survey export needs its mapping table before the dialog.
bool showEsvegDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // Loaded anew for each export, which replaces edits made in an earlier dialog. It must happen
  // before the dialog is built, because the dialog's models refer to the rows inside this mapping.
  exporter.aEsvegMapping = loadEsvegMapping();
  // Only the plot rows decide: without them the user gets the message and the export counts as not
  // done, while empty cover rows do not stop it.
  if (exporter.aEsvegMapping.plotRows.empty()) {
    ui().stop("Unable to create export file");
    return false;
  }
  return showDialog<EsvegExportDialog>(exporter, entry);
}

// One dialog serves both databank uploads; the export number tells which.
bool showLvdDialog(EXPORT& exporter, const ExportWriterEntry& entry)
{
  // The mode goes to the constructor as an extra argument, which is why showDialog() does not fit
  // here.
  LvdExportDialog dialog(exporter, entry.nMode, activeWindow());
  return runDialog(dialog, exporter, entry);
}

} // namespace

// Installs the show functions first and adds the commands last. The strings are keys, so their
// case and leading underscores have to stay exactly as written. A new dialog needs a line here,
// through showDialog when it takes just an exporter and a parent, or with a function of its own
// when something must be prepared.
void registerExportCommands()
{
  export_writers::installDialog("Dialog_Export_Cornell", &showCornellDialog);
  export_writers::installDialog("Dialog_Export_Juice", &showJuiceDialog);
  export_writers::installDialog("Dialog_Export_Quadrell", &showDialog<QuadrellCopyDialog>);
  export_writers::installDialog("Dialog_Export_Tabelkop", &showTabelkopDialog);
  export_writers::installDialog("Dialog_Export_Sdf", &showDialog<SdfDialog>);
  export_writers::installDialog("Dialog_Export_Espresso", &showDialog<EspressoDialog>);
  export_writers::installDialog("Dialog_Export_Mulva", &showDialog<MulvaDialog>);
  export_writers::installDialog("Dialog_Export_Syntax", &showDialog<SyntaxDialog>);
  export_writers::installDialog("Dialog_Export_Taxal", &showDialog<TaxalDialog>);
  export_writers::installDialog("Dialog_Export_FuzPhy", &showDialog<FuzphyDialog>);
  export_writers::installDialog("Dialog_Export_Header", &showHeaderDialog);
  export_writers::installDialog("_Dialog_Export_Table32", &showTableDialog);
  export_writers::installDialog("Dialog_Export_Syntaxon", &showSyntaxonDialog);
  // Goes through a setter of its own instead of installDialog(), as it is not a show function tied
  // to a writer entry.
  setHeaderVariablesDialog(&runHeaderVariables);
  export_writers::installDialog("Dialog_Export_Releves32", &showReleveSheetsDialog);
  export_writers::installDialog("Dialog_Export_Xml32", &showDialog<XmlExportDialog>);
  export_writers::installDialog("Dialog_Export_Xml32CE", &showDialog<XmlCeExportDialog>);
  export_writers::installDialog("Dialog_Export_Map", &showDialog<MapExportDialog>);
  export_writers::installDialog("Dialog_Export_Shapefile_int", &showShapefileDialog);
  export_writers::installDialog("Dialog_Export_GoogleEarth", &showDialog<GoogleEarthDialog>);
  export_writers::installDialog("Dialog_Export_TabelKop", &showVegtoolDialog);
  export_writers::installDialog("Dialog_Export_CheckList", &showChecklistDialog);
  export_writers::installDialog("Dialog_Export_Etikettes", &showDialog<EtikettesDialog>);
  export_writers::installDialog("Dialog_Export_Kartoba", &showDialog<KartobaDialog>);
  export_writers::installDialog("_Dialog_Export_Graphics", &showGraphicsDialog);
  // The ecological spectra read the side table; their dialog stays open.
  export_writers::installDialog("Dialog_Export_Spectra", &showWithEcoFields<SpectraExportDialog>);
  export_writers::installDialog("Dialog_Export_Access", &showAccessDialog);
  export_writers::installDialog("Dialog_Export_Xml_ESVeg", &showEsvegDialog);
  export_writers::installDialog("Dialog_Export_DarwinCore", &showDialog<DarwinCoreDialog>);
  export_writers::installDialog("_Dialog_Export_lvd", &showLvdDialog);
  export_writers::installDialog("_Dialog_Export_ndff", &showDialog<NdffExportDialog>);
  CommandRegistry& registry = CommandRegistry::instance();
  for (const ExportWriterEntry& entry : export_writers::table()) {
    // Copied into a local and captured by value, so the command does not depend on the loop's
    // entry when it runs later. Mode 13, for example, becomes the command "_EXPORT:13", which
    // calls EXPORT_(13).
    const int mode = entry.nMode;
    registry.add("_EXPORT:" + std::to_string(mode), [mode] { EXPORT_(mode); });
  }
}
