// Every path that creates relevés records their provenance: after each, every
// relevé of the target has one provenance row with a GUID, and a relevé that
// came from another database keeps that relevé's GUID.

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "databases/maintenance.h"
#include "databases/opendatabase.h"
#include "export/exp_quadrell.h"
#include "export_front/export.h"
#include "export_front/export_writers.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "imp_xml_fixture.h"
#include "import/headtable.h"
#include "import/imp_xml_ce.h"
#include "import/scanned_text.h"
#include "import/tsort.h"
#include "import_front/import.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/combine_releves.h"
#include "releves/selection.h"

namespace {

// Relevé numbers of a header table in physical order.
std::vector<long> physicalOrder(const std::string& table)
{
  TableStatus status;
  auto area = WorkArea::open(table, "order", {true, true}, status);
  std::vector<long> numbers;
  // A table that does not open gives an empty vector; the size check in the test then fails before
  // sourceOrder is indexed.
  if (area)
    for (area->goTop(); !area->eof(); area->skip())
      numbers.push_back(static_cast<long>(area->getDouble("RELEVE_NR")));
  return numbers;
}

// Adds the comparison of provenance rows to the ImpXml fixture. A path hands over a target folder
// and a map from target to source relevé; expectProvenance then reads the header and provenance
// tables of that folder and the GUIDs of the source.
class ProvenancePaths : public ImpXml
{
protected:
  // The source's GUID of every relevé that has one.
  std::map<long, std::string> guidsOf(const std::string& folder) const
  {
    std::map<long, std::string> guids;
    for (const auto& [number, row] : table(folder + "qdadmin.dbf"))
      guids[number] = row.at("GUID");
    return guids;
  }
  // The provenance rows of `folder` match its relevés one to one, each with
  // a GUID; `from` maps a relevé to the source relevé whose GUID it keeps.
  void expectProvenance(const std::string& folder, const std::map<long, long>& from)
  {
    const auto header = table(folder + "qdhabita.dbf");
    const auto admin = table(folder + "qdadmin.dbf");
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(admin.size(), header.size()) << "one row per relevé, no blank rows";
    // Read after the path has run: a row that the path took out of the source is missing here, so
    // its relevé needs a GUID but not a particular one.
    const std::map<long, std::string> sourceGuids = guidsOf(source.folder);
    for (const auto& [number, row] : header) {
      SCOPED_TRACE("relevé " + std::to_string(number));
      ASSERT_EQ(admin.count(number), 1u);
      const std::string guid = admin.find(number)->second.at("GUID");
      // A GUID in braces: 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
      EXPECT_EQ(guid.size(), 38u) << guid;
      const auto origin = from.find(number);
      // A relevé that is not in the map, or whose source relevé has no GUID, is held only to the
      // row count and the length above.
      if (origin != from.end() && sourceGuids.count(origin->second)) {
        EXPECT_EQ(guid, sourceGuids.at(origin->second)) << "the source's GUID is carried";
      }
    }
  }
  // Reads the source at the moment of the call, so a path that works in the source folder itself
  // gets the relevés as they are after its run.
  std::map<long, long> identity() const
  {
    std::map<long, long> map;
    for (const auto& [number, row] : table(source.folder + "qdhabita.dbf"))
      map[number] = number;
    return map;
  }
};

TEST_F(ProvenancePaths, EveryPathThatCreatesRelevesRecordsTheirProvenance)
{
  // Without this, a source relevé lacking a GUID would quietly skip the comparison in
  // expectProvenance.
  ASSERT_EQ(guidsOf(source.folder).size(), table(source.folder + "qdhabita.dbf").size())
      << "the demo has a provenance row for every relevé";
  const std::vector<long> sourceOrder = physicalOrder(source.folder + "qdhabita.dbf");
  ASSERT_GE(sourceOrder.size(), 3u);
  struct Path
  {
    const char* name;
    // Runs the path; returns the target's folder and the map of its relevés to their source relevés.
    std::function<std::pair<std::string, std::map<long, long>>()> run;
    // Exact list of alerts the path shows; with the empty default one alert is enough to fail it.
    std::vector<std::string> alerts = {};
  };
  // The order counts, because the paths share one source. Append relies on sourceOrder, read
  // before the first path, so it comes before combining, which works in the source folder, and
  // before the copy path, which deletes a provenance row there.
  const Path paths[] = {
      {"XML import",
       [&] {
         const std::string file = exportDemo();
         const DbEntry target = emptyDatabase("Viaxml");
         importFile(file);
         return std::pair{target.folder, identity()};
       }},
      {"append",
       [&] {
         const DbEntry target = emptyDatabase("Aangevuld");
         APPENDDBASE_(source);
         std::map<long, long> map;
         // The target is empty, so appended relevés are numbered from 1 in the physical order of
         // the source: target 1 belongs to sourceOrder[0], target 3 to sourceOrder[2].
         for (size_t i = 0; i < sourceOrder.size(); ++i)
           map[static_cast<long>(i) + 1] = sourceOrder[i];
         return std::pair{target.folder, map};
       }},
      {"combining relevés",
       [&] {
         DbEntry open = source;
         EXPECT_TRUE(OPENDATABASE_(open));
         OGLOBAL()->aDbfSels = {open};
         demo.select({sourceOrder[0], sourceOrder[1]});
         EXPECT_GT(MERGERELEVES_(false), 0);
         return std::pair{source.folder, identity()};
       },
       {"Unable to calculate the plot area\r\nbecause of missing values in one or more releves"}},
      {"copy into another database",
       [&] {
         CLOSEDATABASE();
         // One source relevé without provenance: its copy gets a row of its own.
         // The pack rewrites the table without its index open, so the index goes.
         TableStatus status;
         auto admin = WorkArea::open(source.folder + "qdadmin.dbf", "gone", {false, false}, status);
         EXPECT_TRUE(admin);
         for (admin->goTop(); !admin->eof(); admin->skip()) {
           if (static_cast<long>(admin->getDouble("RELEVE_NR")) == sourceOrder[2]) {
             EXPECT_TRUE(admin->deleteRecord().isOk());
           }
         }
         // Deleting only marks a DBF record; packing takes it out of the file and renumbers the
         // records after it, so entries of the old index would point to the wrong ones.
         EXPECT_TRUE(admin->pack().isOk());
         admin.reset();
         std::remove(paths::resolve(source.folder + "qdadmin.cdx").c_str());
         demo.select();
         EXPORT exporter;
         exporter.nMode = 1;
         SilentMeter meter;
         exporter.Scan(meter);
         exporter.aInfo = {XbValue::text("Kopie"), XbValue::logical(false), XbValue::text(OACCESS()->cLocQdDir),
                           XbValue::number(2), XbValue::number(2), XbValue::number(1)};
         const QuadrellCopyOptions options = export_front::quadrellOptions(exporter);
         EXPECT_TRUE(EXP_QUADRELL(meter, options));
         return std::pair{options.targetFolder(), identity()};
       }},
      {"SORT table import",
       [&] {
         const DbEntry target = emptyDatabase("Sorttabel");
         ui.answerText(dir.write("table.tab", "Tabulator Tabelle\r\n\r\nSORT 4.0\r\nAufnahmen\t2\r\n"
                                              "----------------------------------------\r\n"
                                              "Aufnahme-Nr\t\t21\t22\r\nArtname\r\n"
                                              "Calluna vulgaris\t\t3\t1\r\n"));
         // Takes the place of the sort table dialog: it sends the row "Aufnahme-Nr" to the relevé
         // number, picks the cover scale and returns true to let the import go on.
         tsort::dialog() = [](TSORT& sort) {
           for (SortField& f : sort.aFields)
             if (f.label == "Aufnahme-Nr")
               f.target = "RELEVE_NR";
           sort.SetCover("01");
           return true;
         };
         IMPORT_(16);
         // The hook is shared and would outlive this path, so it is emptied as soon as the import
         // is done.
         tsort::dialog() = {};
         // An empty map, since a text file has no GUIDs to carry over; each new relevé must still
         // have one.
         return std::pair{target.folder, std::map<long, long>{}};
       }},
      {"header table import of new relevés",
       [&] {
         const DbEntry target = emptyDatabase("Kopdata");
         HEADTABLE t;
         EXPECT_TRUE(t.Load(dir.write("header.csv", "releve_nr;altitude\r\n31;12\r\n32;7\r\n")));
         t.source.SetLayout(scanned_text::kSemicolon);
         // The first row holds the field names, which leaves 31 and 32 as the relevés to create.
         t.nFieldRow = 1;
         EXPECT_TRUE(t.Next());
         EXPECT_EQ(t.SetField(0, "releve_nr", true, 1), "");
         ui.answerYes();  // unknown relevé numbers become relevés
         EXPECT_TRUE(t.Complete());
         return std::pair{target.folder, std::map<long, long>{}};
       }},
      {"handheld return",
       [&] {
         const DbEntry target = emptyDatabase("Veld");
         EXPECT_TRUE(IMPORTXMLCE(testDataDir() + "import/imp_xml_ce/releves_demo.xml", false, true));
         return std::pair{target.folder, std::map<long, long>{}};
       }},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    // Drops the messages of the path before, which would otherwise be counted against this one.
    ui.clear();
    const auto [folder, from] = path.run();
    CLOSEDATABASE();
    // The streamed front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(ui.texts("stop").empty()) << ui.texts("stop").front();
    EXPECT_EQ(ui.texts("alert"), path.alerts);
    expectProvenance(folder, from);
  }
}

} // namespace
