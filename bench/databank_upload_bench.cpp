// Speed of the databank uploads: 10,000 generated relevés of 20 species each into MariaDB and into PostGIS.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "databank/tlvdmysql.h"
#include "databank/tlvdpostgis.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/ui/ui.h"
#include "import_front/import.h"
#include "mariadb_server.h"
#include "maps/grid_code_install.h"
#include "platform/table/work_area.h"
#include "postgres_server.h"
#include "scan_fixture.h"

namespace {

constexpr int kSpeciesPerReleve = 20;

// One database of generated relevés at positions spread over a square kilometre.
struct Installation
{
  explicit Installation(int releves)
  {
    std::string t = (std::filesystem::temp_directory_path() / "qdlvd-XXXXXX").string();
    root = std::string(mkdtemp(t.data())) + "/";
    fixture = std::make_unique<ScanFixture>(root);
    installDictionary(fixture->env.global, dictionaryWith(1));
    const DbEntry entry = fixture->add("Heide", dictionaryWith(1), releves, kSpeciesPerReleve);
    TableStatus status;
    auto hab = WorkArea::open(entry.folder + "qdhabita.dbf", "place", {false, false}, status);
    long n = 0;
    for (hab->goTop(); !hab->eof(); hab->skip(), ++n) {
      hab->putDouble("KM_HOK_X", 155 + static_cast<double>(n % 100) * 0.01);
      hab->putDouble("KM_HOK_Y", 463 + static_cast<double>(n / 100 % 100) * 0.01);
      hab->putString("DATE", "20240501");
      hab->commit();
    }
    hab->close();
    installGridCodeLink();
    import_front::installDatabaseExtender();
  }
  ~Installation()
  {
    fixture.reset();
    std::filesystem::remove_all(root);
  }
  std::string root;
  std::unique_ptr<ScanFixture> fixture;
};

std::string shortFolder(const char* prefix)
{
  std::string t = std::string("/tmp/") + prefix + "-XXXXXX";
  return std::string(mkdtemp(t.data())) + "/";
}

void BM_LvdMySql(benchmark::State& state)
{
  const std::string folder = shortFolder("qdlvdmy");
  {
    // The server's default buffer pool, where the tests' server keeps a small one.
    MariaDbServer server(folder, {"--innodb-buffer-pool-size=128M"});
    OdbcConnection admin;
    if (!server.ready() || !admin.open(server.connectionText())) {
      state.SkipWithError("no MariaDB server");
      return;
    }
    std::string columns;
    for (int i = 1; i <= 43; ++i)
      columns += (i > 1 ? ", v" : "v") + std::to_string(i) + " TEXT";
    for (const std::string& sql :
         {std::string("CREATE DATABASE lvd"), std::string("USE lvd"), "CREATE TABLE kopgegevens (" + columns + ")",
          std::string("CREATE TABLE soortgegevens (releve_nr INT, species_nr INT, cover_code VARCHAR(5), layer INT)"),
          std::string("CREATE TABLE associa (releve_nr INT, syntaxon VARCHAR(9), a DOUBLE, b DOUBLE, c DOUBLE, "
                      "d DOUBLE)")})
      admin.execute(sql);
    Installation installation(static_cast<int>(state.range(0)));
    LvdMySqlSettings settings;
    settings.socket = folder + "mysqld.sock";
    settings.user = "root";
    for (auto _ : state) {
      SilentMeter meter;
      EXP_LVD_MYSQL(meter, 1, false, settings);
    }
    std::vector<OdbcRow> rows;
    admin.query("SELECT COUNT(*) FROM soortgegevens", {}, rows);
    state.counters["species rows"] = rows.empty() ? 0 : std::atof(rows[0][0].value_or("0").c_str());
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LvdMySql)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LvdPostGis(benchmark::State& state)
{
  const std::string folder = shortFolder("qdlvdpg");
  {
    PostgresServer server(folder, "lvd", "bench");
    if (!server.ready() || !server.createSpatialDatabase("lvd") || !server.createSpatialDatabase("sd_netherlands") ||
        !server.run("sd_netherlands",
                    "CREATE TABLE fgr (afk varchar(40), the_geom geometry(Polygon, 28992));"
                    "INSERT INTO fgr VALUES ('duinen', ST_MakeEnvelope(150000, 460000, 160000, 470000, 28992));"
                    "CREATE TABLE n2kgebieden_12jan2010 (n2k_nr int4, the_geom geometry(Polygon, 28992));"
                    "INSERT INTO n2kgebieden_12jan2010 VALUES (1, ST_MakeEnvelope(150000, 460000, 156000, 466000, 28992));") ||
        !server.run("lvd", "CREATE FUNCTION __insert_location(g geometry) RETURNS bigint LANGUAGE plpgsql AS $$ "
                           "DECLARE found bigint; BEGIN SELECT gid INTO found FROM locaties WHERE the_geom = g; "
                           "IF found IS NULL THEN INSERT INTO locaties (the_geom) VALUES (g) RETURNING gid INTO found; "
                           "END IF; RETURN found; END $$;")) {
      state.SkipWithError(("no PostGIS server: " + server.error()).c_str());
      return;
    }
    Installation installation(static_cast<int>(state.range(0)));
    LvdPostGisSettings settings;
    settings.host = server.socketFolder();
    settings.port = server.port();
    settings.password = "bench";
    for (auto _ : state) {
      SilentMeter meter;
      EXP_LVD_POSTGIS(meter, true, false, settings);
    }
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LvdPostGis)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
