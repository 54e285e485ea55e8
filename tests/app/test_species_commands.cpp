#include "app/species_commands.h"

#include <gtest/gtest.h>

#include "foundation/ui/command_registry.h"
#include "species/flora_mru.h"
#include "species/species.h"
#include "species_fixture.h"

namespace {

class SpeciesCommands : public SpeciesFixture
{
protected:
  SpeciesCommands()
  {
    makeList("Heide", meadowRows());
    makeList("Other", meadowRows());
    flora.Scan();
    registerSpeciesCommands();
    speciesMruMenu().add("Other");  // the Edit menu lists it
    SPECIES::editDialog = [](SPECIES&, const std::string&, bool) {};
  }
  ~SpeciesCommands() override { SPECIES::editDialog = nullptr; }
};

} // namespace

// Editing another list from the menu leaves the open database's list current,
// so its browse keeps showing names; with no database open nothing is reset.
TEST_F(SpeciesCommands, EditingAnotherListKeepsTheOpenDatabasesList)
{
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "a database open" : "no database open");
    ASSERT_TRUE(flora.Set("Heide"));
    global.aDbfSels.clear();
    if (open) {
      DbEntry heide;
      heide.name = "Heide";
      heide.speciesList = "Heide";
      global.aDbfSels = {heide};
    }
    ASSERT_TRUE(CommandRegistry::instance().run("OPENMRUSPECIES:Other"));
    EXPECT_EQ(flora.cAlias, open ? "Heide" : "Other");
  }
}
