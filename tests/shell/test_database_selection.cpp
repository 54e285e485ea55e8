#include "shell/database_selection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "db_builder.h"
#include "foundation/access.h"
#include "foundation/db_settings.h"
#include "foundation/global.h"
#include "shell/command_registry.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

class Selection : public ::testing::Test
{
protected:
  void TearDown() override { CommandRegistry::instance().remove("NEWDATABASE"); }

  // Builds a database in the local area and lets the global object find it.
  void build(const std::string& name)
  {
    const std::string folder = access.cLocQdDir + name + "/";
    std::filesystem::create_directories(folder);
    buildDatabase(folder, testDictionary(), 1, 1);
    ASSERT_TRUE(writeDbSettings(folder, {"Floraned", 1, 99, 0, 0, "", ""}));
  }
  std::vector<std::string> names() const
  {
    std::vector<std::string> out;
    for (const DbEntry& e : global.aDbfNames)
      out.push_back(e.name);
    return out;
  }

  TempDir dir;
  TestUi ui;
  DbEnvironment env{dir.path(), testDictionary()};
  GLOBAL& global = env.global;
  ACCESS& access = env.access;
};

TEST_F(Selection, ActionWordGivesTheActionText)
{
  EXPECT_EQ(DatabaseSelection(SelectionAction{"delete"}).actionText(), " to delete");
  EXPECT_EQ(DatabaseSelection().actionText(), "");
}

TEST_F(Selection, OpeningDependsOnKnownDatabasesLevelNetworkAndAction)
{
  const struct
  {
    const char* name;
    bool known, network, block;
    int level;
    bool opens, remote;
    std::vector<std::string> stops, alerts, questions;
  } cases[] = {
      {"nothing known, a user without network", false, false, false, 1, false, true, {}, {"No database found"}, {}},
      {"nothing known, the manager", false, false, false, 0, false, true, {}, {}, {"No database found. Create one?"}},
      {"nothing known, a user in a network", false, true, false, 2, false, true, {}, {}, {"No database found. Create one?"}},
      {"an action of a user without network", true, false, true, 1, false, true, {"You have no permission to modify the structure"}, {}, {}},
      {"an action of a user in a network", true, true, true, 1, true, false, {}, {}, {}},
      {"an action of the manager in a network", true, true, true, 0, true, true, {}, {}, {}},
      {"no action, a user without network", true, false, false, 3, true, true, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    global.aDbfNames.clear();
    if (c.known)
      global.aDbfNames.push_back({"Heide", access.cLocQdDir + "heide/", "P", "Floraned"});
    access.lIsNetwork = c.network;
    access.nLevel = c.level;
    SelectionAction action{"Modify The Structure"};
    if (c.block)
      action.block = [](const DbEntry&) { return false; };
    if (!c.questions.empty())
      ui.answerNo();
    DatabaseSelection selection(action);
    EXPECT_EQ(selection.mayOpen(), c.opens);
    EXPECT_EQ(selection.includeRemote(), c.remote);
    EXPECT_EQ(ui.texts("stop"), c.stops);
    EXPECT_EQ(ui.texts("alert"), c.alerts);
    EXPECT_EQ(ui.texts("yesno"), c.questions);
  }
}

TEST_F(Selection, CreationIsOfferedWhenNothingIsKnown)
{
  bool created = false;
  CommandRegistry::instance().add("NEWDATABASE", [&] { created = true; });
  ui.answerYes();
  DatabaseSelection selection;
  EXPECT_FALSE(selection.mayOpen());
  EXPECT_TRUE(created);
}

TEST_F(Selection, TreeOfAUserInANetworkLeavesTheRemoteAreaOut)
{
  access.lIsNetwork = true;
  access.nLevel = 1;
  global.aDbfNames = {{"Gedeeld", access.cRemQdDir + "gedeeld/", "C", "Floraned"},
                      {"Heide", access.cLocQdDir + "heide/", "P", "Floraned"}};
  DatabaseSelection selection(SelectionAction{"rename", [](const DbEntry&) { return false; }});
  ASSERT_TRUE(selection.mayOpen());
  selection.fillTree();
  ASSERT_EQ(selection.nodes().size(), 1u);
  EXPECT_EQ(selection.nodes()[0].caption, "Floraned");
  EXPECT_EQ(selection.nodes()[0].databases, std::vector<size_t>{1});
}

TEST_F(Selection, ActionRunsOnTheChosenDatabaseAndAChangeRereadsTheDatabases)
{
  build("heide");
  build("duinen");
  global.ReadDatabases();
  ASSERT_EQ(names(), (std::vector<std::string>{"Duinen", "Heide"}));
  std::vector<std::string> given;
  bool changes = false;
  SelectionAction action{"delete", [&](const DbEntry& e) {
                           given.push_back(e.name);
                           if (changes)
                             std::filesystem::remove_all(e.folder);
                           return changes;
                         }};
  DatabaseSelection selection(action);
  ASSERT_TRUE(selection.mayOpen());
  selection.fillTree();
  ASSERT_EQ(selection.nodes().size(), 1u);

  EXPECT_FALSE(selection.runAction(1)) << "no change reported";
  EXPECT_EQ(selection.nodes()[0].databases.size(), 2u);

  changes = true;
  EXPECT_TRUE(selection.runAction(0));
  EXPECT_EQ(given, (std::vector<std::string>{"Heide", "Duinen"}));
  EXPECT_EQ(names(), std::vector<std::string>{"Heide"}) << "the databases were read again";
  ASSERT_EQ(selection.nodes().size(), 1u);
  EXPECT_EQ(selection.nodes()[0].databases, std::vector<size_t>{0}) << "and the tree rebuilt";

  EXPECT_FALSE(selection.runAction(5)) << "no such database";
  EXPECT_EQ(given.size(), 2u);
}

} // namespace
