#pragma once
// DaduvuzConversion: the water-board species conversion table daduvuz.dbf of a species list (QD_CODE, EB_CODE, WET_NAAM), read whole and never written.

#include <string>
#include <unordered_map>
#include <vector>

// One row: the list's old letter code, the water-board code and scientific name (program text, trimmed).
struct DaduvuzTaxon
{
  std::string qdCode;
  std::string ebCode;
  std::string wetNaam;
};

class DaduvuzConversion
{
public:
  // The table of the species list in use.
  static std::string path();
  // Reads the table (opened read-only as "daduvuzconversie"); false when it cannot be opened.
  bool load(const std::string& table = path());
  // The first row of a code (trimmed), nullptr when none.
  const DaduvuzTaxon* byQdCode(const std::string& code) const;
  const DaduvuzTaxon* byEbCode(const std::string& code) const;

private:
  std::vector<DaduvuzTaxon> m_rows;
  std::unordered_map<std::string, size_t> m_byQd;
  std::unordered_map<std::string, size_t> m_byEb;
};
