/*
 * Turns the option array that a dialog filled into the typed options of one writer and calls that
 * writer. Small adapter functions give the writers one common signature, so the table can hold
 * them as plain pointers; find returns the row of an export number, and its run pointer is called
 * with the exporter and the meter. The adapters read field lists, picks and layer combination from
 * the exporter at the moment of the call, so scan and dialog must be done by then. A separate
 * registry maps dialog names to the functions that show them.
 */
#include "export_front/export_writers.h"

#include <algorithm>
#include <map>

#include "analysis/header_chart.h"
#include "analysis/spectra.h"
#include "databank/exp_access.h"
#include "databank/exp_darwincore.h"
#include "databank/exp_xml_esveg.h"
#include "databank/lvd_options.h"
#include "databank/tlvdmysql.h"
#include "databank/tlvdpostgis.h"
#include "databank/tndffxml.h"
#include "exchange/exp_cornell.h"
#include "exchange/exp_xml.h"
#include "exchange/exp_xml_ce.h"
#include "export/exp_daduvuz.h"
#include "export/exp_checklst.h"
#include "export/exp_espresso.h"
#include "export/exp_etikettes.h"
#include "export/exp_etikettes2.h"
#include "export/exp_flor.h"
#include "export/exp_kartoba.h"
#include "export/exp_phylogen.h"
#include "export/exp_vegtool.h"
#include "export/exp_evvegeta.h"
#include "export/exp_floron.h"
#include "export/exp_fuzphy.h"
#include "export/exp_header.h"
#include "export/exp_mulva.h"
#include "export/exp_quadrell.h"
#include "export/exp_table.h"
#include "export/exp_releves.h"
#include "export/exp_salttable.h"
#include "export/exp_sdf.h"
#include "export/exp_syntax.h"
#include "export/exp_tabelkop.h"
#include "export/exp_taxal.h"
#include "foundation/files/option_slots.h"
#include "foundation/ui/ui.h"
#include "export_front/export.h"
#include "foundation/settings/global.h"
#include "foundation/text/xbase_text.h"
#include "maps/degree_texts.h"
#include "maps/exp_map.h"
#include "maps/exp_shapefile.h"
#include "maps/google_earth.h"

namespace {

void runXml(EXPORT& exporter, Meter& progress)
{
  // The two field lists are not in the option array: they come from the scan, and growsCumulative
  // tells by export number whether the scan fills them.
  EXP_XML(progress, XmlExportOptions::fromInfo(exporter.aInfo), exporter.aCumHabFlds, exporter.aCumAbuFlds);
}

void runXmlCe(EXPORT& exporter, Meter& progress)
{
  EXP_XML_CE(progress, XmlCeOptions::fromInfo(exporter.aInfo));
}

void runReleves(EXPORT& exporter, Meter& progress)
{
  EXP_RELEVES(progress, ReleveSheetOptions::fromInfo(exporter.aInfo));
}

void runQuadrell(EXPORT& exporter, Meter& progress)
{
  // The copy needs the scanned structures as well as the slots, so a helper joins both instead of
  // a plain fromInfo.
  EXP_QUADRELL(progress, export_front::quadrellOptions(exporter));
}

void runCornell(EXPORT& exporter, Meter& progress)
{
  EXP_CORNELL(progress, export_front::cornellOptions(exporter));
}

// The header file first (when the dialog asks for it), then the species file.
void runJuice(EXPORT& exporter, Meter& progress)
{
  // One option array serves both files: the header writer reads it through fromInfo, while the
  // species file takes only the folder and the base name from slots 1 and 2.
  if (export_front::juiceHeaderWanted(exporter))
    EXP_HEADER(progress, HeaderExportOptions::fromInfo(exporter.aInfo), exporter.aComHabFlds, exporter.aHabPicks, true);
  // A cancel during the header file stays set in the meter, so the species file is not started.
  // Nothing here removes a header file that was already written.
  if (!progress.cancelled())
    EXP_CORNELL(progress, export_front::juiceCornellOptions(exporter));
}

void runHeader(EXPORT& exporter, Meter& progress)
{
  // The picks are positions in aComHabFlds, so list and picks have to belong to the same scan; a
  // list reordered in between would export other fields than the user picked.
  EXP_HEADER(progress, HeaderExportOptions::fromInfo(exporter.aInfo), exporter.aComHabFlds, exporter.aHabPicks);
}

void runTable(EXPORT& exporter, Meter& progress)
{
  // Export 11 is the table in its reduced form, without header or ecological fields.
  const bool syntaxon = exporter.nMode == 11;
  // The reduced form gets empty lists, so picks still standing in the exporter have no effect on
  // it. For export 5 the conditional copies the picks into temporaries, and the writer cannot
  // change the exporter's own lists.
  EXP_TABLE(progress, export_front::tableOptions(exporter), exporter.aComHabFlds,
            syntaxon ? std::vector<int>{} : exporter.aHabPicks, syntaxon ? std::vector<int>{} : exporter.aEcoPicks,
            syntaxon);
}


void runTabelkop(EXPORT& exporter, Meter& progress)
{
  EXP_TABELKOP(progress, TabelkopOptions::fromInfo(exporter.aInfo));
}

void runSdf(EXPORT& exporter, Meter& progress)
{
  EXP_SDF(progress, SdfOptions::fromInfo(exporter.aInfo), exporter.aCumHabFlds, exporter.aCumAbuFlds);
}

void runEspresso(EXPORT& exporter, Meter& progress)
{
  EXP_ESPRESSO(progress, EspressoOptions::fromInfo(exporter.aInfo, exporter.aCumAbuFlds));
}

void runMulva(EXPORT& exporter, Meter& progress) { EXP_MULVA(progress, MulvaOptions::fromInfo(exporter.aInfo)); }

void runSyntax(EXPORT& exporter, Meter& progress) { EXP_SYNTAX(progress, SyntaxOptions::fromInfo(exporter.aInfo)); }

void runTaxal(EXPORT& exporter, Meter& progress) { EXP_TAXAL(progress, TaxalOptions::fromInfo(exporter.aInfo)); }

void runEvvegeta(EXPORT& exporter, Meter& progress)
{
  EXP_EVVEGETA(progress, EvvegetaOptions::fromInfo(exporter.aInfo));
}

void runFuzphy(EXPORT& exporter, Meter& progress)
{
  // The layer combination enters through the options, while the two field lists travel beside them
  // as separate arguments.
  EXP_FUZPHY(progress, FuzphyOptions::fromInfo(exporter.aInfo, exporter.aCombine), exporter.aCumHabFlds,
             exporter.aCumAbuFlds);
}

void runMap(EXPORT& exporter, Meter& progress) { EXP_MAP(progress, MapFileOptions::fromInfo(exporter.aInfo)); }

void runShapefile(EXPORT& exporter, Meter& progress)
{
  EXP_SHAPEFILE(progress, ShapefileOptions::fromInfo(exporter.aInfo), exporter.aComHabFlds, exporter.aHabPicks);
}

void runGoogleEarth(EXPORT& exporter, Meter& progress)
{
  EXP_GOOGLEEARTH(progress, GoogleEarthOptions::fromInfo(exporter.aInfo));
}

// Slot 7 holds 2 for the newer database application.
void runAccess(EXPORT& exporter, Meter& progress)
{
  // The options are kept in a variable because the version is needed twice, inside them and as a
  // flag of its own: 2 gives true, and the 1 that AccessExportDialog stores gives false.
  const AccessExportOptions options = AccessExportOptions::fromInfo(exporter.aInfo);
  EXP_ACCESS(progress, options, exporter.aCumHabFlds, exporter.aCumAbuFlds, options.version == 2);
}

void runEsveg(EXPORT& exporter, Meter& progress)
{
  // The mapping has no slot in the option array; its dialog leaves it in the exporter, and it is
  // handed on from there.
  EXP_XML_ESVEG(progress, EsvegOptions::fromInfo(exporter.aInfo), exporter.aCumHabFlds, exporter.aCumAbuFlds,
                exporter.aEsvegMapping);
}

// The coordinates are read in the user's longitude and latitude format.
void runDarwinCore(EXPORT& exporter, Meter& progress)
{
  EXP_DARWINCORE(progress, DarwinCoreOptions::fromInfo(exporter.aInfo), exporter.aComHabFlds, &LONGLATCONVERSION);
}

// Both LVD exports share one dialog name and one option type. This one uses the server choice and
// leaves fromScratch alone; the PostGIS run does the reverse.
void runLvdMySql(EXPORT& exporter, Meter& progress)
{
  const LvdExportOptions o = LvdExportOptions::fromInfo(exporter.aInfo);
  EXP_LVD_MYSQL(progress, o.serverChoice, o.updatePopupLists);
}

void runLvdPostGis(EXPORT& exporter, Meter& progress)
{
  const LvdExportOptions o = LvdExportOptions::fromInfo(exporter.aInfo);
  EXP_LVD_POSTGIS(progress, o.fromScratch, o.updatePopupLists);
}

void runNdff(EXPORT& exporter, Meter& progress) { EXP_NDFF(progress, NdffOptions::fromInfo(exporter.aInfo)); }

// The water-board export has no dialog: it asks the file itself.
void runDaduvuz(EXPORT&, Meter&) { EXP_DADUVUZ(); }

// The header-data chart leaves the chart it draws to the dialog, which shows it.
void runGraphics(EXPORT& exporter, Meter& progress)
{
  // The assignment replaces whatever the previous run left in aChart, so the dialog does not show
  // an old chart once this call has returned.
  exporter.aChart = GRAPHICS(progress, HeaderChartOptions::fromInfo(exporter.aInfo), exporter.aComHabFlds);
}

void runSpectra(EXPORT& exporter, Meter& progress)
{
  // The picked ecological fields are merged into the options here, not passed as a separate
  // argument as the table export does.
  EXP_SPECTRA(progress, SpectraOptions::fromInfo(exporter.aInfo, exporter.aEcoPicks));
}

// The FLORON export has no dialog: it asks the folder itself.
void runFloron(EXPORT&, Meter&) { runFloronExport(); }

// The salt table has no dialog: it asks the workbook's name itself.
void runSaltTable(EXPORT&, Meter&) { runSaltTableExport(); }

void runVegtool(EXPORT& exporter, Meter& progress) { EXP_VEGTOOL(progress, VegtoolOptions::fromInfo(exporter.aInfo)); }

void runChecklist(EXPORT& exporter, Meter& progress)
{
  EXP_CHECKLST(progress, ChecklistOptions::fromInfo(exporter.aInfo));
}

void runEtikettes(EXPORT& exporter, Meter& progress)
{
  EXP_ETIKETTES(progress, LabelOptions::fromInfo(exporter.aInfo));
}

// EXP_KARTOBA receives neither options nor meter; the two unnamed parameters only make the
// function fit ExportWriter.
void runKartoba(EXPORT&, Meter&) { EXP_KARTOBA(); }

// The phylogeny, FLOR and template-label exports have no dialog: each asks its folder or file itself.
void runPhylogen(EXPORT&, Meter&) { runPhylogenExport(); }
void runFlor(EXPORT&, Meter&) { runFlorExport(); }
void runEtikettes2(EXPORT&, Meter&) { EXP_ETIKETTES2(); }

// Sorted by number; there is no export 14.
const std::vector<ExportWriterEntry> kTable = {
    {0, "Releve data sheets", "Releves", "Dialog_Export_Releves32", "EXP_RELEVES", runReleves},
    {1, "QUADRELL database", "Quadrell", "Dialog_Export_Quadrell", "EXP_QUADRELL", runQuadrell},
    {2, "Cornell condensed species file", "Cornell", "Dialog_Export_Cornell", "EXP_CORNELL", runCornell},
    {3, "", "Tabelkop", "Dialog_Export_Tabelkop", "EXP_TABELKOP", runTabelkop},
    {4, "User defined header data file", "Header", "Dialog_Export_Header", "EXP_HEADER", runHeader},
    {5, "Spreadsheet table ", "Table", "_Dialog_Export_Table32", "EXP_TABLE", runTable},
    {6, "SDF formatted database", "Sdf", "Dialog_Export_Sdf", "EXP_SDF", runSdf},
    {7, "", "VegTool", "Dialog_Export_TabelKop", "EXP_VEGTOOL", runVegtool},
    {8, "ESPRESSO/TAB/TABWIN input file", "Espresso", "Dialog_Export_Espresso", "EXP_ESPRESSO", runEspresso},
    {9, "MULVA input file", "Mulva", "Dialog_Export_Mulva", "EXP_MULVA", runMulva},
    {10, "SYNTAX input files", "Syntax", "Dialog_Export_Syntax", "EXP_SYNTAX", runSyntax},
    {11, "SYNTAXON input file", "Syntaxon", "Dialog_Export_Syntaxon", "EXP_TABLE", runTable},
    {12, "TAXAL input file", "Taxal", "Dialog_Export_Taxal", "EXP_TAXAL", runTaxal},
    {13, "", "Evvegeta", "Dialog_Export_Tabelkop", "EXP_EVVEGETA", runEvvegeta},
    {15, "", "Bosdynamiek", "", "", nullptr},
    {16, "Mapping file", "Map", "Dialog_Export_Map", "EXP_MAP", runMap},
    {17, "Analysis of &header data", "Graph", "_Dialog_Export_Graphics", "GRAPHICS", runGraphics},
    {18, "Species checklist", "CheckList", "Dialog_Export_CheckList", "EXP_CHECKLST", runChecklist},
    {19, "Herbarium labels", "Etikettes", "Dialog_Export_Etikettes", "EXP_ETIKETTES", runEtikettes},
    {20, "MS ACCESS database", "Access", "Dialog_Export_Access", "EXP_ACCESS", runAccess},
    {21, "", "Kartoba", "Dialog_Export_Kartoba", "EXP_KARTOBA", runKartoba},
    {22, "FUZphy input files", "FuzPhy", "Dialog_Export_FuzPhy", "EXP_FUZPHY", runFuzphy},
    {23, "JUICE input files", "Juice", "Dialog_Export_Juice", "EXP_HEADER", runJuice},
    {24, "", "Floron", "", "EXP_FLORON", runFloron},
    {25, "Standard XML file", "Xml", "Dialog_Export_Xml32", "EXP_XML", runXml},
    {26, "Phylogenetic analysis", "Phylogen", "", "EXP_PHYLOGEN", runPhylogen},
    {27, "Analysis of &ecological data", "Spectra", "Dialog_Export_Spectra", "EXP_SPECTRA", runSpectra},
    {28, "", "SynopticTable", "", "", nullptr},
    {29, "", "LvdMySql", "_Dialog_Export_lvd", "EXP_LVD_MYSQL", runLvdMySql},
    {30, "", "Daduvuz", "", "EXP_DADUVUZ", runDaduvuz},
    {31, "&Shapefile", "Shapefile", "Dialog_Export_Shapefile_int", "EXP_SHAPEFILE", runShapefile},
    {32, "XML project file for QuadrellCE", "XmlCE", "Dialog_Export_Xml32CE", "EXP_XML_CE", runXmlCe},
    {33, "&Google Earth", "GoogleEarth", "Dialog_Export_GoogleEarth", "EXP_GOOGLEEARTH", runGoogleEarth},
    {34, "EsVeg compatible XML file", "XmlESveg", "Dialog_Export_Xml_ESVeg", "EXP_XML_ESVEG", runEsveg},
    {35, "", "LvdPostGIS", "_Dialog_Export_lvd", "EXP_LVD_POSTGIS", runLvdPostGis},
    {36, "", "NDFF", "_Dialog_Export_ndff", "EXP_NDFF", runNdff},
    {37, "", "Flor", "", "EXP_FLOR", runFlor},
    {38, "", "SaltTable", "", "EXP_SALTTABLE", runSaltTable},
    {39, "Herbarium labels from template", "Etikettes2", "", "EXP_ETIKETTES2", runEtikettes2},
    {40, "Darwin Core Archive", "DarwinCore", "Dialog_Export_DarwinCore", "EXP_DARWINCORE", runDarwinCore},
};

// The JUICE dialog's own slot after those of the header file: whether the header file is written.
constexpr size_t kJuiceHeaderSlot = 7;

// The map is a static inside the function and so is built on first use. A dialog could therefore
// be installed even from the initialiser of a global in another source file, whatever the order in
// which globals are built.
std::map<std::string, export_writers::OptionDialog>& dialogs()
{
  static std::map<std::string, export_writers::OptionDialog> installed;
  return installed;
}

} // namespace

namespace export_front {

// Needs a finished scan with the standard fields at the front of aComHabFlds. Label 0 belongs to
// field position 36, so an index chosen in the returned list must be shifted by 36 to find its
// field again.
std::vector<std::string> coordinateLabels(const EXPORT& exporter)
{
  // The header fields after the 36 standard ones are the user-defined ones.
  constexpr size_t kStandardFields = 36;
  std::vector<std::string> labels;
  // With 38 fields the loop yields two labels, for positions 36 and 37; with 36 or fewer it does
  // not run at all.
  for (size_t i = kStandardFields; i < exporter.aComHabFlds.size(); ++i)
    labels.push_back(fieldLabel(exporter.aComHabFlds[i]));
  // The alert does not stop the caller: the empty list is still returned and has to be handled
  // there.
  if (labels.empty())
    ui().alert("Sorry, there are no fields available to define XY-coordinates");
  return labels;
}

QuadrellCopyOptions quadrellOptions(const EXPORT& exporter)
{
  // Slots count from 1, so slot 1 is aInfo[0].
  const std::vector<XbValue>& info = exporter.aInfo;
  QuadrellCopyOptions o;
  // In this export slot 1 holds the database name and slot 3 the folder, whereas the JUICE options
  // below take the folder from slot 1. The name is trimmed because slots may be padded with
  // blanks.
  o.name = xbase_text::trim(option_slots::text(info, 1));
  o.emptyTarget = option_slots::flag(info, 2);
  o.parentFolder = option_slots::text(info, 3);
  // The standard species table keeps LAYER also for a list without layers:
  // the table's index tags are keyed on it.
  const size_t standardHeader = 36, standardSpecies = 4;
  // Slots 4 and 5 hold the structure choice: 1 standard, 2 extended (the cumulative structure).
  o.header = exporter.aCumHabFlds;
  // Any choice other than 2 cuts the list to the standard part: 40 fields become 36. The size test
  // matters because resize would lengthen a shorter list with blank fields.
  if (option_slots::number(info, 4, 1) != 2 && o.header.size() > standardHeader)
    o.header.resize(standardHeader);
  o.species = exporter.aCumAbuFlds;
  // The same cut for the species table: of six fields the first four remain, which relies on the
  // standard fields standing first in the scanned list.
  if (option_slots::number(info, 5, 1) != 2 && o.species.size() > standardSpecies)
    o.species.resize(standardSpecies);
  o.layout = option_slots::number(info, 6, 1);
  return o;
}

CornellExportOptions cornellOptions(const EXPORT& exporter)
{
  CornellExportOptions o = CornellExportOptions::fromInfo(exporter.aInfo);
  // The combination is taken from the exporter and replaces whatever fromInfo set.
  o.combine = exporter.aCombine;
  // A field list already in the options wins; only an empty one is filled from the scan.
  if (o.speciesFields.empty())
    o.speciesFields = exporter.aCumAbuFlds;
  return o;
}

// Cuts at the last dot only: "plots.a.txt" gives "plots.a", and a name without a dot is returned
// whole. The slot should hold a bare file name, as a dot in a folder name would count too. Without
// the trim, a name without a dot would keep its padding.
std::string juiceBaseName(const EXPORT& exporter)
{
  const std::string file = xbase_text::trim(option_slots::text(exporter.aInfo, 2));
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// Starts from default options instead of fromInfo, because beyond the folder and the file name the
// JUICE dialog's slots hold the header file's options and would be misread as those of a condensed
// file.
CornellExportOptions juiceCornellOptions(const EXPORT& exporter)
{
  // {target folder, base name + ".cc!", Classic, percentages, "releve_nr",
  //  "Juice analysis", aCombine, true, cover, NIL, seven characters, NIL, false}
  CornellExportOptions o;
  o.folder = xbase_text::trim(option_slots::text(exporter.aInfo, 1));
  o.file = juiceBaseName(exporter) + ".cc!";
  o.variant = CornellVariant::Classic;
  // Number 1 is the "Percentages" button of the Cornell dialog, whose ids count from 1.
  o.transformation = 1;
  o.labelField = "releve_nr";
  o.title = "Juice analysis";
  o.combine = exporter.aCombine;
  o.skipEmpty = true;
  // Number 1 is the "Cover abundance" entry of the Cornell dialog, stored there as list index 0
  // plus 1.
  o.parameter = 1;
  o.eightCharacterCodes = false;
  o.dummySpecies = false;
  return o;
}

bool juiceHeaderWanted(const EXPORT& exporter) { return option_slots::flag(exporter.aInfo, kJuiceHeaderSlot); }

// Serves exports 5 and 11 alike; leaving out the picked fields for 11 is done in runTable, not
// here.
TableExportOptions tableOptions(const EXPORT& exporter)
{
  TableExportOptions o = TableExportOptions::fromInfo(exporter.aInfo);
  o.combine = exporter.aCombine;
  o.cumAbuFlds = exporter.aCumAbuFlds;
  return o;
}

} // namespace export_front

namespace export_writers {

// The vector is constant, so references to it and pointers to its rows stay valid while the
// program runs.
const std::vector<ExportWriterEntry>& table() { return kTable; }

// The binary search depends on the table being sorted by nMode; a row added out of order could
// make others unfindable. For 14 the search stops at row 15, the numbers differ, and nullptr is
// returned. A row that is found may still have a null run pointer, as 15 and 28 do, so callers
// must test that too.
const ExportWriterEntry* find(int mode)
{
  const auto it = std::lower_bound(kTable.begin(), kTable.end(), mode,
                                   [](const ExportWriterEntry& e, int n) { return e.nMode < n; });
  return it != kTable.end() && it->nMode == mode ? &*it : nullptr;
}

// Installing under a name already in use replaces the earlier dialog.
void installDialog(const std::string& name, OptionDialog show) { dialogs()[name] = std::move(show); }

// Ends the life of the stored functions, so pointers obtained from dialog() before this call must
// not be used afterwards.
void removeDialogs() { dialogs().clear(); }

// The pointer leads into the map itself and survives the installation of dialogs under other
// names. The lookup uses find because the index operator would add an empty entry for an unknown
// name.
const OptionDialog* dialog(const std::string& name)
{
  const auto it = dialogs().find(name);
  return it != dialogs().end() ? &it->second : nullptr;
}

} // namespace export_writers
