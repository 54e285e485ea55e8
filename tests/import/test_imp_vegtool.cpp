/*
 * Writes small fixed-column result files, imports them into a three-relevé database and reads the
 * result fields back as text. The line builder puts values at exact columns, and the fixture's
 * readers return the header table and the log in a form that is easy to compare. The tests cover
 * adding and filling the fields, a table locked through a second handle, and the way in through
 * the menu dispatcher. Answers to questions are queued before the import that asks them.
 */
#include "import/imp_vegtool.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import_fixture.h"
#include "import_front/import.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"

namespace {

// A result line: the relevé number in columns 1 to 6, then values placed at their columns.
std::string resultLine(long releve, const std::map<size_t, std::string>& values)
{
  // The number may have at most six digits, since the padding is 6 minus its length.
  std::string line = std::to_string(releve);
  // Six columns and 90 blanks make a line of 96, enough for the furthest value used here, "100.0"
  // in columns 86 to 90.
  line = std::string(6 - line.size(), ' ') + line + std::string(90, ' ');
  // Columns count from 1 and string positions from 0, hence the minus 1. Replacing as many
  // characters as the text has keeps the other columns in place: "   17" at 21 fills columns 21 to
  // 25.
  for (const auto& [start, text] : values)
    line.replace(start - 1, text.size(), text);
  return line;
}

class ImpVegtool : public ::testing::Test, public ImportFixture
{
protected:
  void SetUp() override
  {
    heide = make("Heide", 3, dictionary);
    ASSERT_TRUE(open(heide));
  }
  // Every result field of every relevé as text.
  std::map<long, std::map<std::string, std::string>> results()
  {
    // A field the table does not have yet is left out of the row. Reading moves the record pointer
    // of the open header table to the end.
    std::map<long, std::map<std::string, std::string>> rows;
    WorkArea* hab = Workspace::instance().area("hab");
    for (hab->goTop(); !hab->eof(); hab->skip())
      for (const DbfField& f : imp_vegtool::resultFields())
        if (hab->fieldIndex(f.name) >= 0)
          rows[static_cast<long>(hab->getDouble("RELEVE_NR"))][f.name] = xbase_text::trim(hab->getString(f.name));
    return rows;
  }
  std::vector<std::string> logged()
  {
    // The relevé number keeps the padding it has in the log, so the expected texts start with
    // blanks.
    std::vector<std::string> lines;
    for (const ErrorLine& line : log->Lines())
      lines.push_back(line.releveNr + "|" + line.message);
    return lines;
  }
  DbEntry heide;
};

TEST_F(ImpVegtool, ResultFieldsAreAddedOnceAndFilledForEveryReleveFound)
{
  const std::string file = dir.write("result.tbv", resultLine(1, {{12, "4.5"}, {21, "   17"}, {50, " 12.5"}, {62, "  0.0"}}) + "\r\n" +
                                                      resultLine(99, {{21, "    3"}}) + "\r\n" +
                                                      resultLine(3, {{21, " 1000"}, {86, "100.0"}}) + "\r\n");
  // The second run meets the fields the first one added and must neither add them again nor change
  // the outcome.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    log->CloseDatabase();
    ASSERT_TRUE(imp_vegtool::importFile(file));
    WorkArea* hab = Workspace::instance().area("hab");
    ASSERT_NE(hab, nullptr);
    const std::vector<DbfField>& fields = hab->fields();
    for (const DbfField& f : imp_vegtool::resultFields()) {
      // The lookup goes by name, so result fields may stand anywhere among the table's fields.
      const auto it = std::find_if(fields.begin(), fields.end(), [&](const DbfField& d) { return d.name == f.name; });
      ASSERT_NE(it, fields.end()) << f.name;
      EXPECT_EQ(std::count_if(fields.begin(), fields.end(), [&](const DbfField& d) { return d.name == f.name; }), 1);
      EXPECT_EQ(it->length, f.length);
      EXPECT_EQ(it->decimals, f.decimals);
    }
    auto rows = results();
    EXPECT_EQ(rows[1]["ZOEV"], "4.5");
    EXPECT_EQ(rows[1]["NTOT"], "17");
    EXPECT_EQ(rows[1]["NPOEV"], "12.5");
    // A blank column is no value; a 0 in the file is one.
    EXPECT_EQ(rows[1]["BTOT"], "");
    EXPECT_EQ(rows[1]["BTYP"], "0.0");
    EXPECT_EQ(rows[1]["ZNOEV"], "");
    EXPECT_EQ(rows[2]["NTOT"], "") << "no line for relevé 2";
    // 1000 does not fit N 3: logged and left empty.
    EXPECT_EQ(rows[3]["NTOT"], "");
    EXPECT_EQ(rows[3]["BPOEV"], "100.0");
    // Relevé 99 is in the file but not in the database. Both messages are expected in each run.
    EXPECT_EQ(logged(), (std::vector<std::string>{"    99|Releve not found in database",
                                                  "     3|Value 1000 too wide for field NTOT (N 3,0), left empty"}));
  }
}

TEST_F(ImpVegtool, ALockedTableWritesNothing)
{
  // The fields exist already, so only the lock stands in the way.
  const std::string file = dir.write("result.tbv", resultLine(1, {{21, "   17"}}) + "\r\n");
  // Importing the empty file returns false but still adds the result fields, which the next line
  // confirms.
  EXPECT_FALSE(imp_vegtool::importFile(dir.write("empty.tbv", ""))) << "an empty file writes no relevé";
  ASSERT_GE(Workspace::instance().area("hab")->fieldIndex("NTOT"), 0);
  TableStatus status;
  // A second handle on the header table plays the part of another user and holds the file lock
  // during the import.
  auto other = WorkArea::open(heide.folder + "qdhabita.dbf", "other", {true, false}, status);
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->lockFile().isOk());
  // Declining the retry makes the import give up and report the failure.
  ui.answerNo();  // the lock's retry question
  EXPECT_FALSE(imp_vegtool::importFile(file));
  EXPECT_EQ(ui.texts("stop"),
            std::vector<std::string>{"Unable to lock the database; the data cannot be written to the database"});
  // The lock is let go before the header table is read back.
  other->close();
  EXPECT_EQ(results()[1]["NTOT"], "");
}

TEST_F(ImpVegtool, TheDispatcherAsksForTheResultFile)
{
  IniFile::write(env.access.cIniFile, "VEGTOOL", "Folder", dir.path() + "vegtool");
  const std::string file = dir.write("result.tbv", resultLine(2, {{26, "    8"}}) + "\r\n");
  ui.answerText(file);
  IMPORT_(10);
  EXPECT_EQ(results()[2]["NTYP"], "8");
  // A cancelled file question must end the import quietly. The last check shows that both queued
  // answers were really asked for.
  ui.answerCancel();
  IMPORT_(10);
  EXPECT_TRUE(ui.allAnswersUsed());
}

} // namespace
