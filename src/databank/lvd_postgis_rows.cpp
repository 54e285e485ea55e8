/*
 * Stores one relevé, with its header, species and identification results, as a single transaction.
 * insertRows reads the species from the "abu" table and prepares the values; storeReleve sends
 * them and tells through its result whether the relevé is in, failed, or had its species refused.
 * In that last case insertRows calls it again in the slower row-by-row mode. The header goes first
 * because the other two tables refer to it by foreign key.
 */
#include "databank/tlvdpostgis.h"

#include "databank/lvd_values.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/log/errors.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"

namespace {

constexpr const char* kSpeciesColumns = "INSERT INTO soortgegevens (releve_nr, species_nr, cover_code, cover_perc, layer) VALUES ";
constexpr size_t kSpeciesValues = 5;

std::string placeholders(size_t rows, size_t perRow)
{
  std::string text;
  // n runs on over the rows, as the parameters are numbered through the whole statement: 2 rows of
  // 3 give "($1,$2,$3),($4,$5,$6)".
  for (size_t r = 0, n = 1; r < rows; ++r) {
    text += r ? ",(" : "(";
    for (size_t c = 0; c < perRow; ++c, ++n)
      text += (c ? ",$" : "$") + std::to_string(n);
    text += ")";
  }
  return text;
}

std::string insertStatement(const std::vector<std::string>& columns)
{
  std::string names;
  for (const std::string& c : columns)
    names += (names.empty() ? "" : ",") + c;
  // The column names go in as they are, and values[i] belongs to columns[i], so both lists must
  // have the same order and length.
  return "INSERT INTO kopgegevens (" + names + ") VALUES " + placeholders(1, columns.size());
}

} // namespace

bool TLvdPostGIS::insertRows(long releveNr, const std::vector<std::string>& columns, const std::vector<PgValue>& values,
                             TCOVER& scale)
{
  const std::string number = std::to_string(releveNr);
  std::vector<std::vector<PgValue>> species;
  for (const SpeciesRecord& s : ReleveSpecies::read(*Workspace::instance().area("abu"), releveNr, scale)) {
    // A number scale stores its count packed in two bytes; the databank gets the count.
    const std::string code = scale.lNumb() ? xbase_text::trim(scale.RestCode(s.code))
                                           : codepage::oemToAnsi(xbase_text::trim(s.code));
    // The order is that of kSpeciesColumns, and the number of values must stay equal to
    // kSpeciesValues.
    species.push_back({number, std::to_string(s.species), code,
                       lvd::numberText(xbase_text::round(scale.Code2Num(s.code), 1), 1), std::to_string(s.layer)});
  }
  const std::string header = insertStatement(columns);
  // The species rows go in together; when the databank refuses them, the
  // relevé is stored again with a savepoint per row, so that a bad row drops
  // only itself.
  Stored stored = storeReleve(releveNr, header, values, species, false);
  // The row-by-row mode doesn't return SpeciesRefused, so one repeat is enough. Yes can then also
  // mean that some species rows were dropped and logged.
  if (stored == Stored::SpeciesRefused)
    stored = storeReleve(releveNr, header, values, species, true);
  return stored == Stored::Yes;
}

TLvdPostGIS::Stored TLvdPostGIS::storeReleve(long releveNr, const std::string& header,
                                             const std::vector<PgValue>& values,
                                             const std::vector<std::vector<PgValue>>& species, bool rowByRow)
{
  if (!oServer1.execute("BEGIN"))
    return Stored::No;
  if (!oServer1.execute(header, values)) {
    log(releveNr, "Error exporting header data: " + oServer1.lastError());
    oServer1.execute("ROLLBACK");
    return Stored::No;
  }
  if (!rowByRow && !species.empty()) {
    std::vector<PgValue> all;
    // The rows are laid end to end, so the seventh value is the second one of the second row and
    // meets $7.
    for (const auto& row : species)
      all.insert(all.end(), row.begin(), row.end());
    if (!oServer1.execute(kSpeciesColumns + placeholders(species.size(), kSpeciesValues), all)) {
      // The header is undone too, since the second attempt inserts it again and its key would
      // clash. Nothing is logged here: that attempt names the rows at fault.
      oServer1.execute("ROLLBACK");
      return Stored::SpeciesRefused;
    }
  }
  // In the joint mode this runs over an empty list, the species being in already.
  for (const auto& row : rowByRow ? species : std::vector<std::vector<PgValue>>{}) {
    oServer1.execute("SAVEPOINT species");
    if (oServer1.execute(kSpeciesColumns + placeholders(1, kSpeciesValues), row)) {
      oServer1.execute("RELEASE SAVEPOINT species");
    } else {
      log(releveNr, "Error exporting species data: " + oServer1.lastError());
      // After an error PostgreSQL refuses further statements until a rollback; going back to the
      // savepoint keeps the header and the rows before it. A row that repeats species and layer
      // within the relevé ends here, as the table's key forbids it.
      oServer1.execute("ROLLBACK TO SAVEPOINT species");
    }
  }
  const std::string number = std::to_string(releveNr);
  for (const lvd::SyntaxonResult& run : lvd::identificationResults(releveNr)) {
    std::vector<PgValue> row = {number, run.syntaxon};
    // The statement has six parameters, so run.values must bring four numbers, in the order of the
    // columns from combined_index on.
    for (const double v : run.values)
      row.push_back(lvd::numberText(v));
    if (!oServer1.execute("INSERT INTO associa (releve_nr, syntaxon, combined_index, normalised_likelyhood, "
                          "incompleteness, weirdness) VALUES ($1,$2,$3,$4,$5,$6)",
                          row)) {
      log(releveNr, "Error exporting identification data: " + oServer1.lastError());
      // Unlike a bad species row, a refused result undoes the whole relevé.
      oServer1.execute("ROLLBACK");
      return Stored::No;
    }
  }
  // A transaction the server had already given up ends with ROLLBACK instead.
  if (!oServer1.execute("COMMIT") || oServer1.commandTag() != "COMMIT") {
    log(releveNr, "Error exporting header data: " + oServer1.lastError());
    oServer1.execute("ROLLBACK");
    return Stored::No;
  }
  return Stored::Yes;
}
