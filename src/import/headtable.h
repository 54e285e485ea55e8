#pragma once
// HEADTABLE: the import of header values from a table of one row per relevé (IMP_HEADTABLE) and the state of its two-step wizard.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "import/scanned_table.h"
#include "platform/table/dbf_file.h"

// The mapping of one source column.
struct HeadColumn
{
  std::string header;       // "" ignored, else the lower-case field name, "*" before it for the key
  double multiplier = 1;    // applied to values written to numeric fields
};

class HEADTABLE
{
public:
  HEADTABLE();
  ~HEADTABLE();
  HEADTABLE(const HEADTABLE&) = delete;
  HEADTABLE& operator=(const HEADTABLE&) = delete;

  bool Load(const std::string& file);
  bool Next();
  bool Previous();
  bool canPrevious() const { return nWizard > 1 && !lDbase; }
  bool canComplete() const { return nWizard == 2; }
  std::string title() const;

  // The field dialog's check and choice for a column: an empty name clears
  // the column. The refusal text, or empty when the mapping was taken.
  std::string SetField(int column, const std::string& name, bool key, double multiplier,
                       const std::string& dateFormat = {});
  int keyColumn() const;  // 0-based, -1 when none
  // The header fields of the dictionary: {name, description}.
  std::vector<std::pair<std::string, std::string>> headerFields() const;

  bool CheckFields();
  // Checks the columns, adds fields and writes the values; false when the
  // wizard is to stay open.
  bool Complete();

  int nWizard = 1;
  std::string cFile;
  bool lAutomatic = false;
  bool lDbase = false;
  int nFieldRow = 0;  // 1-based row of the cut table that holds field names; 0 none
  std::string cDateFormat;
  ScannedTable source;
  std::vector<HeadColumn> aColumns;

private:
  void Load2();
  bool dataRow(size_t row) const;
  std::vector<std::string> columnValues(int column) const;
  bool knownField(const std::string& name) const;
  void Import();
  std::map<std::string, uint32_t> keyIndex(int keyField, bool numeric);
  void writeRow(long releveNr, size_t row, int keyColumn);
  void writeValue(long releveNr, int field, const std::string& value, double multiplier, const std::string& keyText);
};

namespace headtable {
// The date layouts offered for the DATE column.
extern const char* const kDateLayouts[6];
// The wizard (Import_Scanned_Header); without one installed nothing is imported.
std::function<bool(HEADTABLE&)>& wizard();
// The import whose field dialog is open; nullptr when none.
HEADTABLE* current();
// The field a column of these values (trimmed, multiplied by `multiplier`
// when numeric) needs: numeric when every value is a number, else
// character; sized for the longest value within the table format's limits.
DbfField fieldFor(const std::string& name, const std::vector<std::string>& values, double multiplier);
} // namespace headtable

// The Import menu's "Free format header data table".
void IMP_HEADTABLE();
