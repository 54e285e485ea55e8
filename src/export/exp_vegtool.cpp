/*
 * Writes relevés as fixed-length binary records: a header, the variable definitions, then one
 * record per relevé. The conversion table is opened before the output and closed after it, because
 * species numbers are looked up in it during the walk. The header's place is filled with blanks
 * first and overwritten at the end, when the number of relevés is known. For each relevé the
 * writer turns the header row into integers and the species rows into three-byte groups. A cover
 * that is too high cancels the progress, so it ends the run by the same route as a cancel by the
 * user.
 */
#include "export/exp_vegtool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "export/text_export.h"
#include "foundation/tables/opendbase.h"
#include "foundation/files/option_slots.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/selection_walker.h"
#include "species/flora.h"
#include "species/species.h"
#include "species/species_list_table.h"

namespace {

using namespace text_export;

constexpr size_t kRecord = 360;
// The sizes depend on each other: 29 variables of 2 bytes, 2 bytes for the species count and 300
// species bytes make the 360 of kRecord. Changing one means changing the others.
constexpr size_t kVariables = 29;
constexpr size_t kSpeciesBytes = 300;
constexpr size_t kBytesPerSpecies = 3;
constexpr int kDefinitionRecords = 30;
constexpr int kHighestSpecies = 7000;
constexpr const char* kConversionAlias = "cml";
// The header record after the two counts.
constexpr std::array<int, 5> kHeaderTail = {22, 0, 0, 1, 109};
// The percentage scale that writes its codes as numbers.
constexpr const char* kPercentageScale = "00";

struct Definition
{
  int number;
  const char* name;
  int lower, upper;
  const char* description;
};

// Entry n describes the nth integer of a relevé record, so the order must match headerVariables(),
// where v[0] is number 1. Number 30 is the species count that releve() adds after the 29
// variables.
const Definition kDefinitions[kDefinitionRecords] = {
    {1, "PROJ", 1, 999, "Projektnummer"},
    {2, "XKM", 1, 300, "X-kilometerkoordinaat"},
    {3, "YKM", 300, 650, "Y-kilometerkoordinaat"},
    {4, "OPNNR", 1, 9999, "Opnamenummer"},
    {5, "HERH", 0, 0, "Herhalingsnummer"},
    {6, "JAAR", 40, 99, "Jaar"},
    {7, "WEEK", 0, 52, "Week"},
    {8, "IPI", 0, 999, "InterProvinciale Inventarisatieeenheid"},
    {9, "OT", 1, 99, "Opnametechniek"},
    {10, "ZOE", 1, 9999, "Onderzoeker"},
    {11, "TBED", 0, 100, "Totaalbedekking"},
    {12, "LANG", 0, 999, "lengte opname"},
    {13, "BREED", 0, 999, "breedte opname (dm)"},
    {14, "VAARN", 0, 5, "Vaarweg nr."},
    {15, "LROEV", 0, 5, "l/r Oever + gebruikt systeem"},
    {16, "KM", 0, 5, "Kilometer"},
    {17, "M", 0, 5, "Meter"},
    {18, "DWW_1", 0, 5, "DWW-code (1)"},
    {19, "DWW_2", 0, 99, "DWW-code (2)"},
    {20, "DWW_3", 0, 99, "DWW-code (3)"},
    {21, "DWW_4", 0, 99, "DWW-code (4)"},
    {22, "OPPERV", 0, 99, "Oppervlakte"},
    {23, "QDSCH", 0, 99, "Oorspronkelijke Quadrell opnameschaal"},
    {24, "QDNR_1", 0, 0, "Eerste 3 cijfers QD-opnamenummer"},
    {25, "QDNR_2", 0, 7, "Tweede 3 cijfers QD-opnamenummer"},
    {26, "WEEGW", 0, 30000, "Weegwaarde"},
    {27, "", 0, 100, ""},
    {28, "", 0, 1000, ""},
    {29, "", 0, 30000, ""},
    {30, "EAS", 0, 100, "Aantal soorten in opname"},
};

// A 16-bit signed integer, low byte first.
void putInt(std::string& out, long value)
{
  // The cast keeps the low 16 bits in two's complement: 300 is written as 2C 01 and -2 as FE FF.
  const auto bits = static_cast<uint16_t>(static_cast<int16_t>(value));
  out += static_cast<char>(bits & 0xFF);
  out += static_cast<char>(bits >> 8);
}

std::string definitionRecord(const Definition& d)
{
  std::string record;
  // Eight bytes of integers come first, then the name and the description, and blanks fill the
  // record to its full length.
  for (int value : {0, d.lower, d.upper, d.number})
    putInt(record, value);
  record += padLeft(d.name, 5) + padRight(d.description, 40);
  return padRight(record, kRecord);
}

// A text read as a number, as VAL reads it.
long valueOf(const std::string& text) { return static_cast<long>(xbase_text::val(xbase_text::trim(text))); }

// `first` counts from 1, so characters("19870615", 3, 2) gives "87". A text that ends before
// `first` gives an empty string instead of the exception substr would throw.
std::string characters(const std::string& text, size_t first, size_t count)
{
  return first - 1 < text.size() ? text.substr(first - 1, count) : std::string();
}

// The four variables of a waterway bank code: characters 3-5, the side (1
// left, 2 right) followed by character 7, 8-11 and 12-14.
std::array<long, 4> bankVariables(const WorkArea& hab)
{
  // For example "NW012L30045120" gives 12, 13, 45 and 120: L becomes 1 and is joined to the 3 that
  // follows it. A blank code gives four zeros.
  const std::string code = storedField(hab, "OEVER_CODE");
  if (xbase_text::trim(code).empty())
    return {};
  // Anything but an L, a missing character included, counts as the right side.
  const std::string side = codepage::upper(characters(code, 6, 1)) == "L" ? "1" : "2";
  return {valueOf(characters(code, 3, 3)), valueOf(side + characters(code, 7, 1)), valueOf(characters(code, 8, 4)),
          valueOf(characters(code, 12, 3))};
}

// The four variables of a water-board code: three letter pairs as character
// codes (first x 100 + second, upper case), then characters 7 and 8.
std::array<long, 4> boardVariables(const WorkArea& hab)
{
  // Padding to 8 keeps the indexing below in range for short codes. "AB" gives 65 x 100 + 66 =
  // 6566, and even two bytes of 255 give 25755, which still fits in 16 bits.
  const std::string code = padRight(storedField(hab, "DWW_CODE"), 8);
  if (xbase_text::trim(code).empty())
    return {};
  std::array<long, 4> values{};
  for (size_t pair = 0; pair < 3; ++pair)
    values[pair] = static_cast<unsigned char>(codepage::upper(code[pair * 2])) * 100L +
                   static_cast<unsigned char>(codepage::upper(code[pair * 2 + 1]));
  values[3] = valueOf(code.substr(6, 2));
  return values;
}

long rounded(const WorkArea& hab, const char* field)
{
  return static_cast<long>(xbase_text::round(hab.getDouble(field), 0));
}

// Index i holds variable i + 1. Entries that are not assigned, such as v[4] and v[6], keep the 0
// of the initialisation. The row's position goes into v[3], while the relevé number itself is
// split over v[23] and v[24].
std::array<long, kVariables> headerVariables(const WorkArea& hab, const SelectedReleve& row)
{
  std::array<long, kVariables> v{};
  v[0] = valueOf(storedField(hab, "PROJECT"));
  v[1] = static_cast<long>(hab.getDouble("KM_HOK_X"));
  v[2] = static_cast<long>(hab.getDouble("KM_HOK_Y"));
  v[3] = row.position;
  v[5] = valueOf(characters(storedField(hab, "DATE"), 3, 2));
  v[7] = valueOf(storedField(hab, "IPI"));
  v[8] = 3;
  v[9] = valueOf(storedField(hab, "AUTHOR"));
  v[10] = rounded(hab, "COV_TOTAL");
  v[11] = rounded(hab, "LENGTH");
  v[12] = rounded(hab, "WIDTH");
  const std::array<long, 4> bank = bankVariables(hab), board = boardVariables(hab);
  // The bank code fills v[13] to v[16] and the board code v[17] to v[20].
  std::copy(bank.begin(), bank.end(), v.begin() + 13);
  std::copy(board.begin(), board.end(), v.begin() + 17);
  v[21] = rounded(hab, "SURF_AREA");
  v[22] = valueOf(storedField(hab, "COVERSCALE"));
  // Split in two because a six-digit number can exceed 16 bits: 123456 gives 123 and 456, and
  // 1234, padded to two blanks and four digits, gives 1 and 234.
  const std::string key = padLeft(number(row.releveNr), 6);
  v[23] = valueOf(key.substr(0, 3));
  v[24] = valueOf(key.substr(3, 3));
  // The first of the two fields that the table has is used. The weight is stored in thousandths,
  // so 1.25 becomes 1250.
  for (const char* weight : {"WEEGWAARDE", "WEEGFACTOR"})
    if (hasField(hab, weight)) {
      v[25] = static_cast<long>(xbase_text::round(hab.getDouble(weight) * 1000, 0));
      break;
    }
  return v;
}

struct SpeciesCover
{
  int number;
  double cover;
};

// Consecutive rows of one number merged into one, the cover the larger combination.
std::vector<SpeciesCover> COMBINE(const std::vector<SpeciesCover>& sorted)
{
  // Each row is compared with the last merged entry only, so the input must be sorted by number:
  // 12, 15, 12 would stay three entries.
  std::vector<SpeciesCover> merged;
  for (const SpeciesCover& s : sorted) {
    if (!merged.empty() && merged.back().number == s.number)
      merged.back().cover = MAXCOVER(merged.back().cover, s.cover);
    else
      merged.push_back(s);
  }
  return merged;
}

// Holds what lasts for a whole run: the output, the cover scale, the species lookup, the log and
// the count. The scale is set again for each relevé, and the helpers below read it, so releve()
// must set it before it asks for the species bytes.
class VegtoolWriter
{
public:
  explicit VegtoolWriter(std::ostream& out) : m_out(out), m_scale(coverScales()) {}

  void releve(const SelectedReleve& row, Meter& progress)
  {
    // "hab" must be open and already positioned on this relevé, because the area is dereferenced
    // unchecked and its current row is read.
    const WorkArea& hab = *Workspace::instance().area("hab");
    m_scale.Set(scaleCode(hab));
    ++m_written;
    std::string record;
    const std::array<long, kVariables> variables = headerVariables(hab, row);
    for (size_t i = 0; i < variables.size(); ++i)
      putInt(record, checked(variables[i], i + 1, row.releveNr));
    std::string bytes = speciesBytes(row.releveNr, progress);
    // 300 is a multiple of three, so the cut falls between species and never inside a group. The
    // count below is taken from the bytes that remain, which is why it has to follow the cut.
    if (bytes.size() > kSpeciesBytes) {
      bytes.resize(kSpeciesBytes);
      m_log.write(row.releveNr, "Opname bevat > 100 soorten, alleen eerste 100 soorten zijn weggeschreven");
    }
    putInt(record, static_cast<long>(bytes.size() / kBytesPerSpecies));
    m_out << record << padRight(bytes, kSpeciesBytes);
  }

  long written() const { return m_written; }
  void open() { m_log.open(); }

private:
  // A value outside 16 bits is named in the log and written as 0.
  long checked(long value, size_t variable, long releveNr)
  {
    if (value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max())
      return value;
    m_log.write(releveNr, "Variable " + number(static_cast<long>(variable)) + " (" + number(value) +
                              ") does not fit in 16 bits, written as 0");
    return 0;
  }

  std::string speciesBytes(long releveNr, Meter& progress)
  {
    std::vector<SpeciesCover> pairs;
    bool stopped = false;
    // The flag turns the remaining callbacks of this relevé into no-ops, so the message is shown
    // once. The cancel then makes EXP_VEGTOOL pass over the following relevés and skip the commit.
    forEachSpeciesRow(releveNr, [&](WorkArea& abu) {
      if (stopped)
        return;
      const int number = VERVANGSOORT(m_lookup.validNumber(static_cast<int>(abu.getDouble("SPECIES_NR"))));
      // Tested after the replacement, so a species that is still too high because the user picked
      // nothing is left out here.
      if (number < 1 || number > kHighestSpecies)
        return;
      const std::optional<double> cover = coverOf(abu.getString("COVER_CODE"));
      if (!cover) {
        ui().stop("Cover value > 100% detected");
        progress.cancel();
        stopped = true;
        return;
      }
      pairs.push_back({number, *cover});
    });
    // With layers one species can occur in several rows, so the rows are sorted to bring equal
    // numbers together before COMBINE. Without layers the rows keep their order and are not
    // merged.
    if (m_lookup.hasLayers()) {
      std::stable_sort(pairs.begin(), pairs.end(),
                       [](const SpeciesCover& a, const SpeciesCover& b) { return a.number < b.number; });
      pairs = COMBINE(pairs);
    }
    std::string bytes;
    const bool percentages = m_scale.cScale() == kPercentageScale;
    for (const SpeciesCover& p : pairs) {
      putInt(bytes, p.number);
      // Percentages below 1 are written in tenths above 100: 0.5 becomes 105.
      const double cover = percentages && p.cover < 1 ? 100 + p.cover * 10 : p.cover;
      // The fraction is dropped, not rounded: 12.7 is written as 12, and a percentage of 0.25
      // becomes 102.5 and then 102.
      bytes += static_cast<char>(static_cast<unsigned char>(static_cast<int>(cover)));
    }
    return bytes;
  }

  // The cover as a percentage; nothing for a percentage above 100.
  std::optional<double> coverOf(const std::string& stored)
  {
    // On this scale the converted code is itself the number; it is filled to three digits, "5" to
    // "005", and read with val. Only the branch below can return nothing.
    if (m_scale.cScale() == kPercentageScale) {
      std::string code = xbase_text::trim(m_scale.Code2Code(stored));
      code = std::string(code.size() < 3 ? 3 - code.size() : 0, '0') + code;
      return xbase_text::val(code);
    }
    const double percentage = m_scale.Code2Num(stored);
    if (percentage > 100)
      return std::nullopt;
    return percentage;
  }

  // The number a species is written under: the conversion table's, or one
  // picked in its place when it is too high for the program.
  int VERVANGSOORT(int number)
  {
    // The table's key is str(species_nr, 5), the order set up by openConversionTable(). A number
    // without a row there stays as it is.
    WorkArea* cml = Workspace::instance().area(kConversionAlias);
    if (cml) {
      cml->seek(numberKey(number));
      if (cml->found())
        number = static_cast<int>(cml->getDouble("VERWIJS_NR"));
    }
    // Checked after the conversion, so a number the table itself maps above the limit also leads
    // to the picker.
    if (number <= kHighestSpecies)
      return number;
    const std::optional<ListTaxon> taxon = m_lookup.find(number);
    const std::string name = taxon ? xbase_text::trim(codepage::oemToAnsi(taxon->shortName)) : padLeft(text_export::number(number), 5);
    SPECIES picker;
    picker.nMaxNumber = kHighestSpecies;
    const std::optional<PickedSpecies> picked = picker.Pick("Replace '" + name + "' with...");
    // Without a pick the high number is returned unchanged, and speciesBytes() drops it.
    return picked ? static_cast<int>(picked->number) : number;
  }

  std::ostream& m_out;
  TCOVER m_scale;
  SpeciesLookup m_lookup;
  RunLog m_log;
  long m_written = 0;
};

// Runs before the output is created, so a missing table ends the export with a message and no
// file. The area that was current is selected again afterwards, unless it was the conversion table
// itself.
bool openConversionTable()
{
  const FLORA* flora = OFLORA();
  // Without a flora the path is just the alias. It then serves only the message, because `flora
  // &&` below prevents the opening.
  const std::string path = (flora ? flora->flags().cPath : std::string()) + kConversionAlias;
  Workspace& ws = Workspace::instance();
  WorkArea* previous = ws.current();
  const bool opened = flora && OPENDBASE(path, kConversionAlias, true, true, false, true,
                                         {{"species_nr", "str(species_nr, 5)", path}});
  if (previous && previous->alias() != kConversionAlias)
    ws.select(previous->alias());
  if (!opened)
    ui().stop("Unable to open " + codepage::upper(path) + ".DBF");
  return opened;
}

} // namespace

VegtoolOptions VegtoolOptions::fromInfo(const std::vector<XbValue>& info)
{
  VegtoolOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  return o;
}

std::string EXP_VEGTOOL(Meter& progress, const VegtoolOptions& options)
{
  if (!openConversionTable())
    return {};
  const std::string path = outputPath(options.folder, options.file);
  std::string written;
  {
    // The block ends the life of the writer and the output before the conversion table is closed.
    const std::unique_ptr<AsideFile> out = createOutput(path);
    if (out) {
      VegtoolWriter writer(out->stream());
      writer.open();
      // Reserves one whole record, so that the later seek to the start overwrites blanks and not
      // the definitions.
      out->stream() << std::string(kRecord, ' ');
      for (const Definition& d : kDefinitions)
        out->stream() << definitionRecord(d);
      progress.setText("Writing data to file...");
      SelectionWalker walker(&progress);
      walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
        // A relevé that cannot be found is neither written nor counted, so the count in the header
        // matches the records present.
        if (!progress.cancelled() && seekReleve(row.releveNr))
          writer.releve(row, progress);
      });
      std::string header;
      // The first count covers all records, the second only relevés: 10 relevés give 10 + 30 + 1 =
      // 41, then 10.
      for (long value : {writer.written() + kDefinitionRecords + 1, writer.written()})
        putInt(header, value);
      for (int value : kHeaderTail)
        putInt(header, value);
      // The header takes 14 bytes, seven integers of two; the rest of the first record stays
      // blank.
      out->stream().seekp(0);
      out->stream() << header;
      if (!progress.cancelled() && out->commit())
        written = path;
    }
  }
  // Reached also when the output could not be created, so the table does not stay open.
  Workspace::instance().close(kConversionAlias);
  return written;
}
