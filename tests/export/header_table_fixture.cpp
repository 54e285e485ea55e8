/*
 * Builds a small database with known contents for tests that export tables of relevés. The
 * constructor adds the database from a dictionary, overwrites its header and remark records,
 * appends species records and then registers the species source and the log globally; the
 * destructor withdraws both. Names and ecological values come from fixed answers in
 * FakeTableSpecies, so expected files depend on no species list. golden() reads those expected
 * files.
 */
#include "header_table_fixture.h"

#include <fstream>
#include <sstream>

#include "foundation/dictionary/tcover.h"
#include "platform/table/work_area.h"

namespace {

using S = std::string;

// Adds the two species fields that fillSpecies() writes besides the standard ones.
DbDictionary speciesDictionary()
{
  DbDictionary d = testDictionary(0);
  d.species.push_back(makeDef(3, "SOCIAB", 'C', 2));
  d.species.push_back(makeDef(3, "_ORIG_NAME", 'C', 30));
  return d;
}

std::unique_ptr<WorkArea> openTable(const std::string& path)
{
  TableStatus status;
  return WorkArea::open(path, "fill", {false, false}, status);
}

} // namespace

std::optional<TableSpeciesRow> FakeTableSpecies::row(int species, int layer, bool recordedName)
{
  // Indexed by layer, so the layer must lie between 0 and 9. Layer 6 gives "-hl", so species 100
  // becomes "Agrostis capillaris-hl" there.
  static const char* const kSuffix[] = {"", "-t1", "-t2", "-t3", "-s1", "-s2", "-hl", "-jl", "-sl", "-ml"};
  const std::string suffix = kSuffix[layer];
  switch (species) {
  // The recorded name changes the answer for species 101 alone. Any other number, such as the 102
  // used in relevé 2, has no row.
  case 100: return TableSpeciesRow{"Agrostis capillaris" + suffix, "T100", "G1", "", "L."};
  case 101:
    return TableSpeciesRow{(recordedName ? "Festuca rubra, s.l." : "Festuca rubra") + suffix, "T101", "G2", "",
                           "Hack. = Festuca rubra L."};
  default: return std::nullopt;
  }
}

std::string FakeTableSpecies::ecoValue(int species, int field)
{
  // Field 1 has values for both species, the other fields just for 100. Leading blanks and the
  // semicolon in "7;8" are part of the values.
  if (field != 1)
    return species == 100 ? "  2" : "";
  return species == 100 ? " 5" : species == 101 ? "7;8" : "";
}

DictEntry labelled(const std::string& name, char type, int length, int decimals, const std::string& label)
{
  DictEntry e = makeDef(2, name, type, length, decimals);
  // The entry must be long enough before the caption is set. The dict positions count from 1,
  // hence the minus 1 below.
  e.resize(dict::kHidden);
  e[dict::kCaption - 1] = XbValue::text(label);
  return e;
}

HeaderTableFixture::HeaderTableFixture(const std::string& root)
    : dictionary(speciesDictionary()), scan(root), log(root + "tmp/"), out(root + "out/")
{
  fields = {labelled("RELEVE_NR", 'N', 6, 0, "Releve"),      labelled("TABLE_NR", 'C', 8, 0, "Table"),
            labelled("_YEAR_", 'C', 4, 0, "Year"),           labelled("REMARKS", 'C', 56, 0, "Remarks"),
            labelled("ALTITUDE", 'N', 5, 0, "Altitude"),     labelled("KM_HOK_X", 'N', 7, 3, "X coordinate"),
            labelled("NR_OF_SPEC", 'N', 3, 0, "Number of species"), labelled("SURF_AREA", 'N', 7, 1, "Area")};
  // The scale pairs codes with numbers: r is 1, + is 2, 1 is 5 and 2 is 15. fillHeader() gives the
  // records this scale's code "02", and the covers in fillSpecies() use these four codes.
  scan.env.global.aCoverScales = {
      CoverScaleRow{S("02"), S("Pair scale"), S(" PS "), S("r "), 1.0, S("+ "), 2.0, S("1 "), 5.0, S("2 "), 15.0}};
  installDictionary(scan.env.global, dictionary);
  const DbEntry entry = scan.add("Heide", dictionary, 3, 0);
  database = entry;
  fillHeader(entry.folder);
  fillSpecies(entry.folder);
  // A number the database lacks: its column stays empty.
  scan.selection->AddRows({7}, "Heide", "", "P");
  // The address of a member is registered, so it must not stay in use after the fixture is gone.
  setTableSpeciesSource(&species);
  setOERRORS(&log);
}

HeaderTableFixture::~HeaderTableFixture()
{
  // Runs before the members are destroyed, so neither global pointer outlives its object.
  setOERRORS(nullptr);
  setTableSpeciesSource(nullptr);
}

void HeaderTableFixture::fillHeader(const std::string& folder)
{
  auto hab = openTable(folder + "qdhabita.dbf");
  struct Values
  {
    const char* table;
    const char* date;
    double x;
    const char* remarks;
    double area;
  };
  // The values take on awkward content: a semicolon, a double space, a line break inside a remark,
  // zeros and a fully empty record.
  const Values values[] = {{"12.5;x", "20230615", 155.123, "Wet  meadow", 12.5},
                           {"T2", "19991231", 0, "line1\r\nline2", 0},
                           {"", "", 0, "", 0}};
  int r = 0;
  // Values are matched by record position, not by relevé number, so the table may hold no more
  // than three records.
  for (hab->goTop(); !hab->eof(); hab->skip(), ++r) {
    hab->putString("TABLE_NR", values[r].table);
    hab->putString("DATE", values[r].date);
    hab->putDouble("KM_HOK_X", values[r].x);
    hab->putString("REMARKS", values[r].remarks);
    hab->putString("COVERSCALE", "02");
    hab->putDouble("SURF_AREA", values[r].area);
    hab->commit();
  }
  hab->close();
  // Only relevé 1 keeps a continuation row of its remarks.
  auto rem = openTable(folder + "remarks.dbf");
  for (rem->goTop(); !rem->eof(); rem->skip())
    if (rem->getDouble("RELEVE_NR") != 1)
      rem->putString("REMARKS", "");
  rem->close();
}

void HeaderTableFixture::fillSpecies(const std::string& folder)
{
  auto abu = openTable(folder + "qdabund.dbf");
  struct Record
  {
    int releve, species, layer;
    const char* cover;
    const char* sociability;
    const char* original;
  };
  // Species -1 marks a plant known just by its original name; relevé 2 has two of them in one
  // layer, told apart by that name alone. Relevé 1 has species 100 in two layers, and relevé 3
  // gets no species.
  const Record records[] = {{1, 100, 6, "2", "2", ""},  {1, 101, 6, "+", "0", ""}, {1, 100, 1, "1", "", ""},
                            {1, -1, 6, "r", "", "Carex sp."}, {2, 100, 6, "r", "", ""}, {2, 102, 6, "2", "", ""},
                            {2, -1, 6, "+", "", "Carex sp."}, {2, -1, 6, "1", "", "Poa x"}};
  for (const Record& r : records) {
    abu->appendBlank();
    abu->putDouble("RELEVE_NR", r.releve);
    abu->putDouble("SPECIES_NR", r.species);
    abu->putDouble("LAYER", r.layer);
    abu->putString("COVER_CODE", r.cover);
    abu->putString("SOCIAB", r.sociability);
    abu->putString("_ORIG_NAME", r.original);
    abu->commit();
  }
  abu->close();
}

std::string golden(const std::string& unit, const std::string& name)
{
  // Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty text.
  std::ifstream in(testDataDir() + "export/" + unit + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
