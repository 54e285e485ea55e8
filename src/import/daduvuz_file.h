#pragma once
// DaduvuzFile: the sections of a water-board exchange file (species "GW_MWA BIO", field measurements "GW_MWA VELD"), checked whole before anything is imported.

#include <functional>
#include <string>
#include <vector>

// The header row of a section: its cells name the columns of the section's data rows.
class DaduvuzHeader
{
public:
  DaduvuzHeader() = default;
  explicit DaduvuzHeader(std::vector<std::string> cells);
  bool found() const { return !m_cells.empty(); }
  size_t width() const { return m_cells.size(); }
  // The column of a name: the header cell equal to it, else the first that
  // begins with it; -1 when none does.
  int column(const std::string& name) const;
  // The trimmed cell of a data row under that column; empty without one.
  std::string value(const std::vector<std::string>& row, const std::string& name) const;

private:
  std::vector<std::string> m_cells;  // trimmed
};

class DaduvuzFile
{
public:
  static constexpr const char* kSpeciesHeader = "HEADER GW_MWA BIO";
  static constexpr const char* kSpeciesRow = "//GW_MWA BIO//";
  static constexpr const char* kFieldHeader = "HEADER GW_MWA VELD";
  static constexpr const char* kFieldRow = "//GW_MWA VELD//";

  ~DaduvuzFile();
  // Opens and checks the file: a data row with fewer cells than its
  // section's header, or a byte no text holds, refuses it; `error` says why.
  bool open(const std::string& file, std::string& error);
  const DaduvuzHeader& speciesHeader() const { return m_species; }
  const DaduvuzHeader& fieldHeader() const { return m_field; }
  // The number of samplings (runs of species rows of vegetation with one key).
  long samplings() const { return m_samplings; }

  // Calls `visit` with every data row of a section, in file order.
  void forEachRow(const char* marker, const std::function<void(const std::vector<std::string>& row)>& visit);

  // The sampling key of a row: measuring point followed by date.
  static std::string keyOf(const DaduvuzHeader& header, const std::vector<std::string>& row);
  // Whether a species row is one of vegetation.
  static bool isVegetation(const DaduvuzHeader& header, const std::vector<std::string>& row);
  // DATE (yyyymmdd) of a date written day-month-year ("17-5-2010").
  static std::string dateOf(const std::string& text);
  static std::vector<std::string> cells(const std::string& line);

private:
  bool check(std::string& error);

  std::string m_file;
  int m_handle = -1;
  DaduvuzHeader m_species;
  DaduvuzHeader m_field;
  long m_samplings = 0;
};
