#include "app/releve_tool_commands.h"

#include "foundation/ui/command_registry.h"
#include "foundation/log/errors.h"
#include "identification/identify_pane.h"
#include "releves/browse.h"
#include "releves/combine_releves.h"
#include "releves/releve_tools.h"

void registerReleveToolCommands()
{
  CommandRegistry& r = CommandRegistry::instance();
  r.add("SEARCH", [] { SEARCH(); });
  r.add("REPLACESPECIES", REPLACESPECIES);
  r.add("REPLACESYNONYMS", REPLACESYNONYMS);
  r.add("MERGERELEVES", MERGERELEVES);
  r.add("SUBPLOTS2PLOTS", SUBPLOTS2PLOTS);
  r.add("CLASSIFY", CLASSIFY);
  identifyHook() = [] { IDENTIFY_(); };
  BROWSE::openIdentification = [](const std::string& folder) { return IdentifyPane::open(folder); };
  ERRORS::setSearch([](long releveNr) { SEARCH(releveNr); });
}
