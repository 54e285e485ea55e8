#pragma once
// The benchmark installation of the export writers: one database of 100,000 relevés with 20 species each (2,000,000 species records) and the species list its records name.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/table/work_area.h"
#include "scan_fixture.h"
#include "species/flora.h"
#include "species/species_list_table.h"

// A header field of the field pickers' list with the label they show.
inline DictEntry labelledField(const std::string& name, char type, int length, int decimals, const std::string& label)
{
  DictEntry e = makeDef(2, name, type, length, decimals);
  e.resize(dict::kHidden);
  e[dict::kCaption - 1] = XbValue::text(label);
  return e;
}

struct GeneratedInstallation
{
  static constexpr int kReleves = 100000;
  static constexpr int kSpeciesPerReleve = 20;

  // `selectAll`: every relevé is selected; otherwise none is.
  GeneratedInstallation(const char* prefix, bool selectAll)
  {
    std::string t = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    root = std::string(mkdtemp(t.data())) + "/";
    fixture = std::make_unique<ScanFixture>(root);
    installDictionary(fixture->env.global, dictionary);
    makeSpeciesList();
    fixture->add("Heide", dictionary, kReleves, kSpeciesPerReleve, selectAll);
  }
  ~GeneratedInstallation()
  {
    setOFLORA(nullptr);
    fixture.reset();
    std::filesystem::remove_all(root);
  }
  GeneratedInstallation(const GeneratedInstallation&) = delete;
  GeneratedInstallation& operator=(const GeneratedInstallation&) = delete;

  // Selects every `step`-th relevé, `count` of them, instead of the present selection.
  void select(long count, long step)
  {
    fixture->selection->Clear();
    std::vector<long> numbers;
    for (long n = 1; n <= count; ++n)
      numbers.push_back(n * step);
    fixture->selection->AddRows(numbers, "Heide", "", "P");
  }

  DbDictionary dictionary = dictionaryWith(1);
  std::string root;
  std::unique_ptr<ScanFixture> fixture;
  FLORA flora;

private:
  // The list the databases name, holding the species numbers the generated records use.
  void makeSpeciesList()
  {
    const std::string folder = root + "SPECIES/";
    fixture->env.access.cFloraDir = folder;
    std::filesystem::create_directories(folder + "Floraned/");
    const std::string table = folder + "Floraned/species.dbf";
    WorkArea::create(table, newListFields());
    TableStatus status;
    auto list = WorkArea::open(table, "fill", {false, false}, status);
    for (int s = 0; s < kSpeciesPerReleve; ++s) {
      list->appendBlank();
      list->putDouble("SPECIES_NR", 100 + s);
      list->putString("ABBREVIAT", "Species number " + std::to_string(100 + s));
    }
    list->close();
    setOFLORA(&flora);
    if (!flora.Set("Floraned"))
      std::fprintf(stderr, "the species list did not open\n");
  }
};
