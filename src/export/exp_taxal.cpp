/*
 * Writes a cover matrix as comma-separated text, one line for each species row and one value for
 * each relevé. The output is created first, then the matrix is collected, and only then does
 * writing start, because the counts and the column names at the top come from the finished matrix.
 * A step that fails returns an empty path before anything is committed, and the path is handed
 * back only once the commit has succeeded.
 */
#include "export/exp_taxal.h"

#include "export/text_export.h"
#include "foundation/files/aside_file.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/xbase_text.h"

namespace {

using namespace text_export;

const char* const kEol = "\r\n";

std::string label(const SpeciesMatrix::Row& row, bool fullNames, SpeciesLookup& lookup)
{
  const std::optional<ListTaxon> taxon = lookup.find(row.species);
  if (!taxon)
    return "*" + str(row.species, 5) + "*";
  const bool layers = lookup.hasLayers();
  // With layers in use, full names get the lookup's extension, while letter codes get the sixth
  // character of the row key; substr throws on a key shorter than five characters.
  if (fullNames)
    return xbase_text::trimRight(taxon->shortName) + (layers ? lookup.extension(row.layer) : std::string());
  return taxon->letterCode + (layers ? row.key.substr(5, 1) : std::string());
}

const char* valuesLetter(CoverValues values)
{
  switch (values) {
  case CoverValues::Ordinal:
    return "o";
  case CoverValues::Presence:
    return "b";
  case CoverValues::Percentages:
    break;
  }
  return "i";
}

} // namespace

TaxalOptions TaxalOptions::fromInfo(const std::vector<XbValue>& info)
{
  TaxalOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  // Clamped before the cast, so 0 becomes 1 and 7 becomes 3 and no value outside 1 to 3 reaches
  // the enum.
  o.values = static_cast<CoverValues>(std::clamp(option_slots::number(info, 3, 1), 1, 3));
  o.fullNames = option_slots::number(info, 4, 1) == 2;
  o.title = xbase_text::trimRight(option_slots::text(info, 5));
  return o;
}

std::string EXP_TAXAL(Meter& progress, const TaxalOptions& options)
{
  if (!checkMatrixSize("TAXAL"))
    return {};
  const std::string path = outputPath(options.folder, options.file);
  const std::unique_ptr<AsideFile> out = createOutput(path);
  if (!out)
    return {};
  CoverMatrix data;
  if (!data.collect(progress))
    return {};
  const auto& rows = data.matrix().rows();
  std::ostream& file = out->stream();
  file << options.title << kEol;
  file << number(data.columns()) << " releves and " << number(static_cast<long>(rows.size())) << " species" << kEol;
  file << "*" << kEol;
  for (long n : data.releves()) {
    const std::string digits = number(n);
    // Zero-padded to six digits: 123 gives R_000123. A longer number is kept whole.
    file << "R_" << std::string(digits.size() < 6 ? 6 - digits.size() : 0, '0') << digits << kEol;
  }
  file << "@" << kEol;
  progress.setText("Writing to file...");
  progress.setTotal(static_cast<long>(rows.size()));
  SpeciesLookup lookup;
  for (size_t i = 0; i < rows.size(); ++i) {
    progress.set(static_cast<long>(i + 1));
    for (long column = 1; column <= data.columns(); ++column)
      file << number(CoverMatrix::value(rows[i], column, options.values)) << ",";
    file << label(rows[i], options.fullNames, lookup) << "," << valuesLetter(options.values);
    // The closing mark shares the line of the last species.
    file << (i + 1 == rows.size() ? ",@" : "") << kEol;
  }
  return out->commit() ? path : std::string();
}
