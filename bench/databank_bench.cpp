// Speed of the database export and of the Darwin Core archive over 10,000 generated relevés of 15 species each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "databank/exp_access.h"
#include "databank/exp_darwincore.h"
#include "export_front/export.h"
#include "foundation/log/errors.h"
#include "foundation/ui/ui.h"
#include "maps/degree_texts.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"
#include "scan_fixture.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

constexpr int kSpeciesPerReleve = 15;

// The relevés carry what the archive needs: a date, a country, a position
// (EXTRA1 longitude, EXTRA2 latitude) and a provenance GUID.
struct Installation
{
  explicit Installation(int releves)
  {
    std::string t = (std::filesystem::temp_directory_path() / "qddatabank-XXXXXX").string();
    root = std::string(mkdtemp(t.data())) + "/";
    fixture = std::make_unique<ScanFixture>(root);
    installDictionary(fixture->env.global, dictionary);
    fixture->env.access.cOldSelDir = root + "OLD_SELS/";
    std::filesystem::create_directories(fixture->env.access.cOldSelDir);
    makeSpeciesList();
    const DbEntry entry = fixture->add("Heide", dictionary, releves, kSpeciesPerReleve);
    completeReleves(entry.folder, releves);
    std::filesystem::create_directories(root + "DarwinCoreArchive");
    std::FILE* eml = std::fopen((root + "DarwinCoreArchive/DwCA_Eml_Template.xml").c_str(), "w");
    std::fputs("<?xml version=\"1.0\" encoding=\"[ENCODING]\"?><eml><title>[TITEL]</title></eml>\n", eml);
    std::fclose(eml);
    setOERRORS(&log);
  }
  ~Installation()
  {
    log.CloseDatabase();
    setOERRORS(nullptr);
    setOFLORA(nullptr);
    fixture.reset();
    std::filesystem::remove_all(root);
  }
  void makeSpeciesList()
  {
    const std::string folder = root + "SPECIES/Floraned/";
    fixture->env.access.cFloraDir = root + "SPECIES/";
    std::filesystem::create_directories(folder);
    WorkArea::create(folder + "species.dbf", newListFields());
    TableStatus status;
    auto list = WorkArea::open(folder + "species.dbf", "fill", {false, false}, status);
    for (int s = 0; s < kSpeciesPerReleve; ++s) {
      list->appendBlank();
      list->putDouble("SPECIES_NR", 100 + s);
      list->putString("ABBREVIAT", "Species number " + std::to_string(100 + s));
    }
    list->close();
    setOFLORA(&flora);
    flora.Set("Floraned");
  }
  void completeReleves(const std::string& folder, int releves)
  {
    TableStatus status;
    auto hab = WorkArea::open(folder + "qdhabita.dbf", "complete", {false, false}, status);
    for (hab->goTop(); !hab->eof(); hab->skip()) {
      hab->putString("DATE", "20240501");
      hab->putString("COUNTRY", "NL");
      hab->putString("COVERSCALE", "02");
      hab->putString("EXTRA1", "5.1");
      hab->putString("EXTRA2", "52.3");
      hab->commit();
    }
    hab->close();
    WorkArea::create(folder + "QdAdmin.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"SOURCE_DB", 'C', 38, 0},
                                              {"GUID", 'C', 38, 0},     {"CREAT_USER", 'C', 25, 0},
                                              {"CREAT_DATE", 'D', 8, 0}, {"MOD_USER", 'C', 25, 0},
                                              {"MOD_DATE", 'D', 8, 0},  {"NDFF_QUAL", 'N', 1, 0}});
    auto admin = WorkArea::open(folder + "QdAdmin.dbf", "admin_fill", {false, false}, status);
    for (int r = 1; r <= releves; ++r) {
      admin->appendBlank();
      admin->putDouble("RELEVE_NR", r);
      admin->putString("GUID", "{00000000-0000-0000-0000-" + std::to_string(100000000000 + r) + "}");
    }
    admin->close();
  }

  DbDictionary dictionary = dictionaryWith(2);
  std::string root;
  std::unique_ptr<ScanFixture> fixture;
  FLORA flora;
  ERRORS log{std::filesystem::temp_directory_path().string() + "/"};
};

void BM_ExpAccess(benchmark::State& state)
{
  Installation installation(static_cast<int>(state.range(0)));
  AccessExportOptions options;
  options.folder = installation.root;
  for (auto _ : state) {
    EXPORT exporter;
    exporter.nMode = 20;
    SilentMeter meter;
    exporter.Scan(meter);
    benchmark::DoNotOptimize(EXP_ACCESS(meter, options, exporter.aCumHabFlds, exporter.aCumAbuFlds));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(installation.root + "qdexport.mdb"));
}
BENCHMARK(BM_ExpAccess)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DarwinCore(benchmark::State& state)
{
  Installation installation(static_cast<int>(state.range(0)));
  DarwinCoreOptions options;
  options.folder = installation.root;
  options.institutionName = "Bench";
  std::string archive;
  for (auto _ : state) {
    EXPORT exporter;
    exporter.nMode = 40;
    SilentMeter meter;
    exporter.Scan(meter);
    for (size_t i = 0; i < exporter.aComHabFlds.size(); ++i) {
      const std::string name = dict::at(exporter.aComHabFlds[i], dict::kFieldName).asText();
      if (name == "EXTRA1")
        options.longitudeField = static_cast<int>(i) + 1;
      if (name == "EXTRA2")
        options.latitudeField = static_cast<int>(i) + 1;
    }
    archive = EXP_DARWINCORE(meter, options, exporter.aComHabFlds, &LONGLATCONVERSION);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes"] = archive.empty() ? 0.0 : static_cast<double>(std::filesystem::file_size(archive));
}
BENCHMARK(BM_DarwinCore)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
