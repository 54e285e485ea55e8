#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "foundation/text/xbase_text.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "species/eco_config.h"
#include "species/eco_dialogs.h"
#include "species/eco_editor.h"
#include "species/species_list_table.h"
#include "species_fixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<DbfField> fieldsNamed(const std::vector<std::string>& names)
{
  std::vector<DbfField> fields;
  for (const std::string& name : names)
    fields.push_back({name, 'C', 2, 0});
  return fields;
}

EcoConfiguration configured(const std::vector<std::string>& names)
{
  EcoConfiguration config = alignEcoConfig({}, fieldsNamed(names));
  for (EcoEntry& e : config)
    e.shortAlias = e.name.substr(0, 4);
  return config;
}

TEST(EcoConfig, NewEntriesAndAlignmentWithTheTable)
{
  const EcoEntry fresh = newEcoEntry({"SG_VOCHT", 'C', 1, 0}, 3);
  EXPECT_EQ(fresh.longAlias, "Sg_vocht                 ");
  EXPECT_EQ(fresh.shortAlias, "    ");
  EXPECT_EQ(fresh.position, 3);
  EXPECT_FALSE(fresh.key || fresh.calculate);

  EcoConfiguration config = configured({"SPECIES_NR", "F", "R", "N"});
  config[1].calculate = config[2].calculate = config[3].calculate = true;
  // R removed from the middle: from its position on every entry is new and
  // the configuration ends with the table.
  const EcoConfiguration aligned = alignEcoConfig(config, fieldsNamed({"SPECIES_NR", "F", "N"}));
  ASSERT_EQ(aligned.size(), 3u);
  EXPECT_EQ(aligned[1], config[1]);
  EXPECT_EQ(aligned[2], newEcoEntry({"N", 'C', 2, 0}, 3));
  // A field added at the end gets a new entry; the others stay.
  const EcoConfiguration longer = alignEcoConfig(config, fieldsNamed({"SPECIES_NR", "F", "R", "N", "L"}));
  ASSERT_EQ(longer.size(), 5u);
  EXPECT_EQ(longer[3], config[3]);
  EXPECT_EQ(longer[4].name, "L");

  EXPECT_FALSE(ecoStructureChanged(config, fieldsNamed({"SPECIES_NR", "F", "R", "N"})));
  EXPECT_TRUE(ecoStructureChanged(config, fieldsNamed({"SPECIES_NR", "F", "N"})));
  EXPECT_TRUE(ecoStructureChanged(config, fieldsNamed({"SPECIES_NR", "F", "R", "N", "L"})));
  EXPECT_TRUE(ecoStructureChanged(config, fieldsNamed({"SPECIES_NR", "R", "F", "N"})));
}

TEST(EcoConfig, Faults)
{
  const struct
  {
    const char* name;
    bool key;
    std::string longAlias, shortAlias;
    bool calculate;
    std::string fault;
  } cases[] = {
      {"Usable", true, "F", "F", true, ""},
      {"NoKey", false, "F", "F", true, "Key field not assigned"},
      {"EmptyLong", true, "  ", "F", true, "Record 2: Empty long alias"},
      {"EmptyShort", true, "F", "    ", true, "Record 2: Empty short alias"},
      {"LastFoundWins", false, "F", "", true, "Record 2: Empty short alias"},
      {"NotCalculatedMayBeEmpty", true, "", "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EcoConfiguration config = configured({"SPECIES_NR", "F"});
    config[0].key = c.key;
    config[1].longAlias = c.longAlias;
    config[1].shortAlias = c.shortAlias;
    config[1].calculate = c.calculate;
    EXPECT_EQ(ecoConfigFault(config), c.fault);
  }
  EcoConfiguration keyTwice = configured({"SPECIES_NR", "F"});
  EXPECT_EQ(ecoToggleKey(keyTwice, 0), "");
  EXPECT_EQ(ecoToggleKey(keyTwice, 1), "You have already defined a key field");
  EXPECT_EQ(ecoToggleCalculate(keyTwice, 0), "This fields is already used as key field");
  EXPECT_EQ(ecoToggleCalculate(keyTwice, 1), "");
  EXPECT_TRUE(keyTwice[1].calculate);
  EXPECT_EQ(ecoToggleKey(keyTwice, 0), "");
  EXPECT_FALSE(keyTwice[0].key);
}

class FloraEco : public SpeciesFixture, public EcoDialogs
{
protected:
  void SetUp() override
  {
    makeList("Eco", meadowRows());
    ASSERT_TRUE(flora.Set("Eco"));
    setEcoDialogs(this);
  }
  void TearDown() override
  {
    flora.EcoClose();
    setEcoDialogs(nullptr);
  }

  // The side table with rows {species, F, R} and its configuration.
  void writeEco(const std::vector<std::vector<std::string>>& rows, bool withSet = true, bool withKey = true)
  {
    const std::string dbf = folder("Eco") + "zudidedo.dbf";
    const std::vector<DbfField> fields{{"SPECIES_NR", 'N', 5, 0}, {"F", 'N', 4, 1}, {"R", 'C', 3, 0}};
    ASSERT_TRUE(WorkArea::create(dbf, fields).isOk());
    TableStatus status;
    auto area = WorkArea::open(dbf, "fill", {false, false}, status);
    for (const auto& row : rows) {
      area->appendBlank();
      for (size_t i = 0; i < row.size(); ++i)
        if (!row[i].empty())
          area->putString(static_cast<int>(i), row[i]);
    }
    area->close();
    if (!withSet)
      return;
    EcoConfiguration config = alignEcoConfig({}, fields);
    config[0].key = withKey;
    config[1].calculate = config[2].calculate = true;
    config[1].shortAlias = "F";
    config[2].shortAlias = "R   ";
    writeEcoConfig(folder("Eco") + "zudidedo.set", config);
    fs::last_write_time(dbf, fs::last_write_time(folder("Eco") + "zudidedo.set") - std::chrono::seconds(5));
  }

  bool seek(int number)
  {
    WorkArea* list = Workspace::instance().area(flora.cAlias);
    list->setOrder(kNumberOrder);
    list->seek(numberKey(number));
    return list->found();
  }

  // The dialogs, scripted.
  bool configure(EcoConfiguration& config, const std::function<bool(const EcoConfiguration&)>& check) override
  {
    configureSeen = config;
    if (!configureEdit)
      return false;
    configureEdit(config);
    return check(config);
  }
  void edit(EcoEditor& editor) override
  {
    if (editEdit)
      editEdit(editor);
  }

  EcoConfiguration configureSeen;
  std::function<void(EcoConfiguration&)> configureEdit;
  std::function<void(EcoEditor&)> editEdit;
};

} // namespace

TEST_F(FloraEco, OpensOnlyWithTableConfigurationAndKey)
{
  EXPECT_FALSE(flora.EcoOpen()) << "no side table at all";
  writeEco({{"1", "4", "3"}}, false);
  EXPECT_FALSE(flora.EcoOpen()) << "a table without configuration";
  fs::remove(folder("Eco") + "zudidedo.dbf");
  writeEco({{"1", "4", "3"}});
  fs::remove(folder("Eco") + "zudidedo.dbf");
  EXPECT_FALSE(flora.EcoOpen()) << "a configuration without table";
  writeEco({{"1", "4", "3"}}, true, false);
  EXPECT_FALSE(flora.EcoOpen()) << "no key field";
  EXPECT_TRUE(flora.cEcoAlias.empty());
  EXPECT_TRUE(testUi.texts("alert").empty());
}

TEST_F(FloraEco, ConnectReadsTheValidTaxonsRow)
{
  // Species 4 has the synonym 50001; 3 has no row.
  writeEco({{"1", "4", "3"}, {"2", "6.5", "x"}, {"4", "8", "7a"}});
  ASSERT_TRUE(flora.EcoConnect());
  EXPECT_EQ(flora.cEcoAlias, "__eco");
  ASSERT_EQ(flora.aEcoSub.size(), 2u);
  EXPECT_EQ(flora.aEcoSub[1].shortAlias, "R");
  EXPECT_TRUE(flora.EcoHasField("f"));
  EXPECT_FALSE(flora.EcoHasField("WET"));
  const struct
  {
    int species;
    std::string f, r;
  } cases[] = {{1, "4.0", "3"}, {2, "6.5", "x"}, {4, "8.0", "7a"}, {50001, "8.0", "7a"}, {3, "", ""}};
  for (const auto& c : cases) {
    ASSERT_TRUE(seek(c.species)) << c.species;
    EXPECT_EQ(flora.EcoGetField("F"), c.f) << c.species;
    EXPECT_EQ(flora.EcoGetField("R"), c.r) << c.species;
    EXPECT_EQ(flora.EcoGetField("WET"), "") << c.species;
  }
  flora.EcoDisConnect();
  EXPECT_TRUE(flora.cEcoAlias.empty());
  EXPECT_EQ(flora.EcoGetField("F"), "");
  ASSERT_TRUE(seek(1)) << "the list moves freely after the relation is gone";
}

TEST_F(FloraEco, ChangedTableIsRefusedUntilConfiguredAgain)
{
  writeEco({{"1", "4", "3"}});
  // Another program adds a column: the table is newer than the configuration.
  const std::string dbf = folder("Eco") + "zudidedo.dbf";
  fs::remove(dbf);
  ASSERT_TRUE(WorkArea::create(dbf, {{"SPECIES_NR", 'N', 5, 0}, {"F", 'N', 4, 1}, {"WET", 'C', 2, 0}}).isOk());
  fs::last_write_time(dbf, fs::last_write_time(folder("Eco") + "zudidedo.set") + std::chrono::seconds(5));
  for (int level : {0, 2}) {
    access.nLevel = level;
    testUi.clear();
    EXPECT_FALSE(flora.EcoOpen());
    const auto alerts = testUi.texts("alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], std::string("The ecological database has been changed, and must therefor be re-configured.\r\n") +
                             (level == 0 ? "From the menu choose Manage | Species lists | <Select the desired list> | "
                                           "Configure (eco database)"
                                         : "Ask the Manager to do the work"));
  }
  // Configuring: R is replaced by a fresh entry for WET; saving needs a key.
  configureEdit = [](EcoConfiguration& config) { config[2].calculate = false; };
  flora.EcoConfig();
  ASSERT_EQ(configureSeen.size(), 3u);
  EXPECT_EQ(configureSeen[2].name, "WET");
  EXPECT_TRUE(configureSeen[0].key);
  EXPECT_EQ(readEcoConfig(folder("Eco") + "zudidedo.set")[2].name, "WET");
  testUi.clear();
  access.nLevel = 0;
  EXPECT_TRUE(flora.EcoOpen());
}

TEST_F(FloraEco, ConfigurationSavedOnlyWhenItPasses)
{
  writeEco({{"1", "4", "3"}});
  const EcoConfiguration before = readEcoConfig(folder("Eco") + "zudidedo.set");
  configureEdit = [](EcoConfiguration& config) { config[0].key = false; };
  flora.EcoConfig();
  EXPECT_EQ(testUi.texts("alert"), (std::vector<std::string>{"Key field not assigned"}));
  EXPECT_EQ(readEcoConfig(folder("Eco") + "zudidedo.set"), before);
  configureEdit = {};
  flora.EcoConfig();
  EXPECT_EQ(readEcoConfig(folder("Eco") + "zudidedo.set"), before) << "Cancel keeps the file";
  EXPECT_TRUE(Workspace::instance().aliases().size() == 1u) << "only the list stays open";
}

TEST_F(FloraEco, EditorCreatesFillsAndRestructures)
{
  bool changed = false;
  editEdit = [&](EcoEditor& editor) {
    // Valid taxa only: 1 to 6 of the meadow list, synonyms left out.
    ASSERT_EQ(editor.rowCount(), 6);
    EXPECT_EQ(editor.speciesAt(0), 1);
    EXPECT_EQ(editor.nameAt(3), "Festuca rubra");
    EXPECT_EQ(editor.fieldNames(), (std::vector<std::string>{"SPECIES_NR"}));
    EXPECT_EQ(editor.addColumnFault("WET", 0), "Width must be > 0 and < 21 ");
    EXPECT_EQ(editor.addColumnFault("WET", 21), "Width must be > 0 and < 21 ");
    EXPECT_EQ(editor.addColumnFault("species_nr", 3), "Field name already in use");
    EXPECT_FALSE(editor.EcoAddColumn("1WET", 3, nullptr));
    EXPECT_EQ(testUi.texts("alert").back(), "The first character can not be a number");
    ASSERT_TRUE(editor.EcoAddColumn("wet", 3, nullptr));
    ASSERT_TRUE(editor.EcoAddColumn("DRY", 2, nullptr));
    EXPECT_EQ(editor.fieldNames(), (std::vector<std::string>{"SPECIES_NR", "WET", "DRY"}));
    ASSERT_TRUE(editor.SaveEcoValue(editor.rowOf(4), 1, "5"));
    ASSERT_TRUE(editor.SaveEcoValue(editor.rowOf(6), 2, "x"));
    EXPECT_EQ(editor.valueAt(editor.rowOf(4), 1), "5");
    EXPECT_EQ(editor.rowOf(50001), -1) << "a synonym has no row";
    // Columns 0 (name) and 1 (number) stay.
    EXPECT_FALSE(editor.deleteColumn(1, nullptr));
    EXPECT_EQ(testUi.texts("alert").back(), "You can not delete column 2");
    testUi.answerNo();
    EXPECT_FALSE(editor.deleteColumn(3, nullptr));
    testUi.answerYes();
    ASSERT_TRUE(editor.deleteColumn(3, nullptr));
    EXPECT_TRUE(testUi.sawText("Do you really want to delete column DRY?"));
    EXPECT_EQ(editor.fieldNames(), (std::vector<std::string>{"SPECIES_NR", "WET"}));
    EXPECT_EQ(editor.valueAt(editor.rowOf(4), 1), "5") << "values survive a rebuild";
    EXPECT_EQ(editor.rowCount(), 6);
  };
  changed = flora.EcoEdit();
  EXPECT_TRUE(changed);
  EXPECT_TRUE(testUi.sawText("Preparing ecological database..."));
  EXPECT_TRUE(fs::exists(folder("Eco") + "zudidedo.old"));
  EXPECT_FALSE(Workspace::instance().used("__eco"));
  // A list row added later gets its side row from Synchronize.
  editEdit = [](EcoEditor& editor) {
    EXPECT_EQ(editor.synchronize(nullptr), 0);
    EXPECT_EQ(editor.rowCount(), 6);
  };
  EXPECT_FALSE(flora.EcoEdit());
}

TEST_F(FloraEco, ForeignTableIsNotEdited)
{
  const std::string dbf = folder("Eco") + "zudidedo.dbf";
  ASSERT_TRUE(WorkArea::create(dbf, {{"TAXON", 'C', 8, 0}, {"F", 'N', 2, 0}}).isOk());
  EXPECT_FALSE(flora.EcoEdit());
  EXPECT_EQ(testUi.texts("alert"),
            (std::vector<std::string>{"Sorry, but you can NOT modify this ecological database within Quadrell"}));
}

// The configuration file comes from the list's folder: garbled copies give a
// configuration or none, never a crash.
TEST_F(FloraEco, GarbledConfigurationFiles)
{
  writeEco({{"1", "4", "3"}});
  const std::string set = folder("Eco") + "zudidedo.set";
  std::ifstream in(set, std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(good.empty());
  std::mt19937 random(7);
  std::vector<std::string> inputs;
  for (size_t n = 0; n < good.size(); ++n)
    inputs.push_back(good.substr(0, n));
  for (int i = 0; i < 200; ++i) {
    std::string flipped = good;
    flipped[random() % flipped.size()] = static_cast<char>(random());
    inputs.push_back(flipped);
  }
  for (const std::string& input : inputs) {
    std::ofstream(set, std::ios::binary | std::ios::trunc) << input;
    const EcoConfiguration config = readEcoConfig(set);
    EXPECT_LE(config.size(), 3u);
    flora.EcoOpen();
    flora.EcoClose();
  }
}

// The value editor refuses what a field cannot hold, with a message, and the
// field keeps its value: never 0 for a text, never asterisks for a wide number.
TEST_F(FloraEco, ValueEditorRefusesWhatTheFieldCannotHold)
{
  writeEco({{"1", "4", "3"}, {"2", "5", "x"}});
  const struct
  {
    int field;
    const char* typed;
    bool stored;
    const char* value;  // what the cell shows afterwards
    const char* alert;
  } cases[] = {
      {1, "7.5", true, "7.5", ""},
      {1, "abc", false, "4.0", "'abc' is not a number: F (N 4.1) keeps its value"},
      {1, "12345", false, "4.0", "12345 does not fit F (N 4.1): the field keeps its value"},
      {1, "99.9", true, "99.9", ""},
      {1, "-9.9", true, "-9.9", ""},
      {1, "", true, "", ""},  // an empty number is no value: the field is left blank, not 0
      {2, "abc", true, "abc", ""},
  };
  editEdit = [&](EcoEditor& editor) {
    const long row = editor.rowOf(1);
    ASSERT_GE(row, 0);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      ASSERT_TRUE(editor.SaveEcoValue(row, c.field, c.field == 1 ? "4" : "3"));
      testUi.clear();
      EXPECT_EQ(editor.SaveEcoValue(row, c.field, c.typed), c.stored);
      EXPECT_EQ(xbase_text::trim(editor.valueAt(row, c.field)), c.stored ? c.value : (c.field == 1 ? "4.0" : "3"));
      EXPECT_EQ(testUi.texts("alert"), *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
    }
  };
  flora.EcoEdit();
}
