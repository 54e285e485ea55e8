/*
 * Prepares the demo database with a long remark as the source of an XML round trip, exports it,
 * makes an empty database, runs the import and reads tables back as comparable maps. SetUp
 * installs the log and writes the remark before a test can export, and sourceRemarks keeps the
 * remarks as they were read from the source. The log pointer and the dialog hooks are global, so
 * TearDown resets them for the next test.
 */
#include "imp_xml_fixture.h"

#include "databases/newdatabase.h"
#include "databases/opendatabase.h"
#include "exchange/exp_xml.h"
#include "export_front/export.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/imp_xml.h"
#include "import_fixture.h"
#include "import_front/import.h"
#include "platform/table/work_area.h"
#include "releves/remarks.h"

namespace {

// A remark longer than the header field, with every character the file codes.
const std::string kLongRemark =
    "Grazed by sheep & ponies; \"wet\" hollows with 'Sphagnum' <5 cm deep, >20 m from the path; "
    "second visit planned after the burn of the northern slope";

} // namespace

std::multimap<long, Row> table(const std::string& path, const std::set<std::string>& skip)
{
  TableStatus status;
  auto area = WorkArea::open(path, "look", {true, true}, status);
  std::multimap<long, Row> rows;
  if (!area)
    return rows;
  for (area->goTop(); !area->eof(); area->skip()) {
    Row row;
    for (size_t i = 0; i < area->fields().size(); ++i)
      if (!skip.count(area->fields()[i].name))
        row[area->fields()[i].name] = xbase_text::trim(valueText(*area, static_cast<int>(i)));
    // A table without RELEVE_NR has its records under key 0.
    rows.emplace(area->fieldIndex("RELEVE_NR") >= 0 ? static_cast<long>(area->getDouble("RELEVE_NR")) : 0L, row);
  }
  return rows;
}

// Sorting by number and content makes a comparison independent of the record order within a
// relevé, while duplicates still count.
std::multiset<std::pair<long, Row>> asSet(const std::multimap<long, Row>& rows) { return {rows.begin(), rows.end()}; }

std::map<long, std::string> remarks()
{
  std::map<long, std::string> texts;
  WorkArea* hab = Workspace::instance().area("hab");
  for (hab->goTop(); !hab->eof(); hab->skip())
    texts[static_cast<long>(hab->getDouble("RELEVE_NR"))] = GETREMARKS();
  return texts;
}

void ImpXml::SetUp()
{
  ASSERT_TRUE(demo.ok) << demo.error;
  log = std::make_unique<ERRORS>(OGLOBAL()->cTempDir);
  setOERRORS(log.get());
  source = demo.demo();
  writeLongRemark();
}

void ImpXml::TearDown()
{
  imp_xml::mappingDialog() = {};
  imp_xml::importDialog() = {};
  // The log is destroyed with the fixture after this, so the global pointer must let go of it
  // first.
  setOERRORS(nullptr);
}

void ImpXml::writeLongRemark()
{
  DbEntry e = source;
  ASSERT_TRUE(OPENDATABASE_(e));
  WorkArea* hab = Workspace::instance().area("hab");
  hab->setOrder("releve_nr");
  hab->goTop();
  ASSERT_TRUE(hab->lockRecord().isOk());
  // The header field takes the first 56 characters; SAVEREMARKS gets the whole text. The remarks
  // are read back before the database closes, since remarks() needs the open "hab" area.
  hab->putString("REMARKS", kLongRemark.substr(0, 56));
  hab->commit();
  hab->unlock();
  ASSERT_TRUE(SAVEREMARKS(static_cast<long>(hab->getDouble("RELEVE_NR")), codepage::OemText::stored(kLongRemark)));
  sourceRemarks = remarks();
  CLOSEDATABASE();
}

std::string ImpXml::exportDemo(const std::vector<long>& numbers, XmlExportOptions options)
{
  demo.select(numbers);
  EXPORT exporter;
  exporter.nMode = 25;
  SilentMeter meter;
  exporter.Scan(meter);
  if (options.folder.empty())
    options.folder = dir.path();
  return EXP_XML(meter, options, exporter.aCumHabFlds, exporter.aCumAbuFlds);
}

DbEntry ImpXml::emptyDatabase(const std::string& name)
{
  NewDatabaseChoice choice;
  choice.name = name;
  choice.speciesList = source.speciesList;
  choice.dictionary = "Default dictionary";
  choice.rangeMin = 1;
  choice.rangeMax = 999999;
  EXPECT_TRUE(createDatabase(choice));
  GLOBAL* g = OGLOBAL();
  EXPECT_EQ(g->aDbfSels.size(), 1u);
  // A failed creation is reported by the EXPECTs above but does not stop here, so the front of an
  // empty list must not be read.
  return g->aDbfSels.empty() ? DbEntry{} : g->aDbfSels.front();
}

void ImpXml::importFile(const std::string& path)
{
  ui.answerText(path);
  IMPORT_(13);
}

std::vector<std::string> ImpXml::logged() const
{
  std::vector<std::string> messages;
  for (const ErrorLine& line : log->Lines())
    messages.push_back(line.message);
  return messages;
}
