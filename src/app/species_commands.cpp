#include "app/species_commands.h"

#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/ui/command_registry.h"
#include "platform/paths/paths.h"
#include "app/menu.h"
#include "app/mru_list.h"
#include "species/convertusingbotanexuseu.h"
#include "species/flora.h"
#include "species/flora_mru.h"
#include "species/species.h"

namespace {

// Runs a command that may make another list current or close lists (editing,
// creating, deleting one), and makes the open database's list current again:
// its browse shows names and its picker offers species from that list.
template <class Command>
void keepingTheDatabasesList(FLORA& flora, Command command)
{
  const std::string current = flora.cAlias;
  command(flora);
  const GLOBAL* g = OGLOBAL();
  if (g && !g->aDbfSels.empty() && !current.empty() && flora.cAlias != current)
    flora.Set(current, false);
}

// A recently-used species list opens in the species-list editor.
void addEditCommand(const std::string& name)
{
  CommandRegistry::instance().add("OPENMRUSPECIES:" + name, [name] {
    if (FLORA* flora = OFLORA())
      keepingTheDatabasesList(*flora, [&name](FLORA& f) {
        if (f.Set(name, true))
          SPECIES().Edit(name);
      });
  });
}

class SpeciesMru : public FloraMru
{
public:
  void add(const std::string& name) override
  {
    OMRUSPECIES().add(name);
    addEditCommand(name);
  }
  void clear() override { OMRUSPECIES().clear(); }
};

// Runs `command` on the manager when it exists.
template <class Command>
void withFlora(Command command)
{
  if (FLORA* flora = OFLORA())
    command(*flora);
}

} // namespace

FloraMru& speciesMruMenu()
{
  static SpeciesMru mru;
  return mru;
}

void registerSpeciesCommands()
{
  CommandRegistry& r = CommandRegistry::instance();
  for (const std::string& name : OMRUSPECIES().items())
    addEditCommand(name);
  r.add("FLORA:ReindexDlg", [] { withFlora([](FLORA& f) { f.ReindexDlg(); }); });
  r.add("CONVERTUSINGBOTANEXUSEU",
        [] { ui().waitMessage("Converting species...", {}, [](WaitMessage&) { CONVERTUSINGBOTANEXUSEU(); }); });
  r.add("FLORA:ImportDlg", [] { withFlora([](FLORA& f) { f.ImportDlg(); }); });
  r.add("FLORA:CreateDlg", [] {
    withFlora([](FLORA& f) { keepingTheDatabasesList(f, [](FLORA& g) { g.CreateDlg(&speciesMruMenu()); }); });
  });
  r.add("FLORA:RenameDlg", [] { withFlora([](FLORA& f) { f.RenameDlg(&speciesMruMenu()); }); });
  r.add("FLORA:DeleteDlg", [] {
    withFlora([](FLORA& f) { keepingTheDatabasesList(f, [](FLORA& g) { g.DeleteDlg(&speciesMruMenu()); }); });
  });
  r.add("FLORA:SynchroLists", [] { withFlora([](FLORA& f) { f.SynchroLists(); }); });
  r.add("FLORA:EnDecryptDlg:1", [] { withFlora([](FLORA& f) { f.EnDecryptDlg(1); }); });
  r.add("FLORA:EnDecryptDlg:2", [] { withFlora([](FLORA& f) { f.EnDecryptDlg(2); }); });
  addMenuStateSource([](MenuState& s) {
    if (const FLORA* flora = OFLORA()) {
      s.speciesLists = static_cast<int>(flora->aFloras.size());
      const std::string folder = flora->cAlias.empty() ? std::string() : flora->listFolder(flora->cAlias);
      s.indicatorFiles = !folder.empty() && paths::isFile(paths::resolve(folder + "zudidedo.dbf")) &&
                         paths::isFile(paths::resolve(folder + "zudidedo.set"));
    }
  });
}
