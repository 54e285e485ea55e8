#include "import/daduvuz_file.h"

#include "foundation/text/text_files.h"
#include "foundation/text/text_functions.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"

DaduvuzHeader::DaduvuzHeader(std::vector<std::string> cells) : m_cells(std::move(cells))
{
  for (std::string& cell : m_cells)
    cell = xbase_text::trim(cell);
}

int DaduvuzHeader::column(const std::string& name) const
{
  for (size_t i = 0; i < m_cells.size(); ++i)
    if (m_cells[i] == name)
      return static_cast<int>(i);
  for (size_t i = 0; i < m_cells.size(); ++i)
    if (m_cells[i].compare(0, name.size(), name) == 0)
      return static_cast<int>(i);
  return -1;
}

std::string DaduvuzHeader::value(const std::vector<std::string>& row, const std::string& name) const
{
  const int at = column(name);
  return at >= 0 && static_cast<size_t>(at) < row.size() ? xbase_text::trim(row[static_cast<size_t>(at)]) : std::string();
}

DaduvuzFile::~DaduvuzFile()
{
  if (m_handle >= 0)
    FCLOSE_(m_handle);
}

std::vector<std::string> DaduvuzFile::cells(const std::string& line) { return CDADELIMIT(line, ";"); }

std::string DaduvuzFile::keyOf(const DaduvuzHeader& header, const std::vector<std::string>& row)
{
  return header.value(row, "mpnident") + header.value(row, "ewa.mdat");
}

bool DaduvuzFile::isVegetation(const DaduvuzHeader& header, const std::vector<std::string>& row)
{
  return codepage::lower(header.value(row, "wrs.eco_groep_ident")) == "vegetatie";
}

std::string DaduvuzFile::dateOf(const std::string& text)
{
  // Day, month and year; the water boards separate them with "-", our own writer with "/".
  const std::vector<std::string> parts = CDADELIMIT(xbase_text::replaceAll(xbase_text::trim(text), "/", "-"), "-");
  if (parts.size() != 3)
    return {};
  const auto padded = [](const std::string& part, size_t width) {
    const std::string digits = xbase_text::trim(part);
    return digits.size() < width ? std::string(width - digits.size(), '0') + digits : digits;
  };
  return padded(parts[2], 4) + padded(parts[1], 2) + padded(parts[0], 2);
}

bool DaduvuzFile::open(const std::string& file, std::string& error)
{
  m_file = file;
  m_handle = FOPEN_(file);
  if (m_handle < 0) {
    error = "Unable to open '" + file + "'";
    return false;
  }
  return check(error);
}

bool DaduvuzFile::check(std::string& error)
{
  std::string previousKey;
  bool afterVegetation = false;
  long lineNr = 0;
  for (FGOTOP(m_handle); !FEOF(m_handle);) {
    const std::string line = FREADLINE(m_handle);
    ++lineNr;
    if (line.find('\0') != std::string::npos) {
      error = "'" + m_file + "' is not a Daduvuz file";
      return false;
    }
    const std::vector<std::string> row = cells(line);
    const std::string marker = xbase_text::trim(row[0]);
    if (marker == kSpeciesHeader && !m_species.found())
      m_species = DaduvuzHeader(row);
    else if (marker == kFieldHeader && !m_field.found())
      m_field = DaduvuzHeader(row);
    const bool speciesRow = marker == kSpeciesRow && m_species.found();
    const DaduvuzHeader* header = speciesRow ? &m_species : marker == kFieldRow && m_field.found() ? &m_field : nullptr;
    if (!header)
      continue;
    if (row.size() < header->width()) {
      error = "Line " + std::to_string(lineNr) + " of '" + m_file + "' holds " + std::to_string(row.size()) +
              " cells where its header names " + std::to_string(header->width()) + "\r\nThe file is incomplete";
      return false;
    }
    if (!speciesRow || !isVegetation(m_species, row))
      continue;
    const std::string key = keyOf(m_species, row);
    if (!afterVegetation || key != previousKey)
      ++m_samplings;
    previousKey = key;
    afterVegetation = true;
  }
  return true;
}

void DaduvuzFile::forEachRow(const char* marker, const std::function<void(const std::vector<std::string>& row)>& visit)
{
  const std::string header = marker == std::string(kSpeciesRow) ? kSpeciesHeader : kFieldHeader;
  bool inSection = false;
  for (FGOTOP(m_handle); !FEOF(m_handle);) {
    const std::vector<std::string> row = cells(FREADLINE(m_handle));
    const std::string first = xbase_text::trim(row[0]);
    inSection = inSection || first == header;
    if (inSection && first == marker)
      visit(row);
  }
}
