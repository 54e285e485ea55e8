#pragma once
// The Cornell condensed file of header variables: the user's numerical and nominal variables, their label list and the file itself.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Meter;
class WorkArea;

// The user's definition of one header field.
struct HeaderVariable
{
  enum class Kind { None, Numerical, Nominal };
  Kind kind = Kind::None;
  // Numerical: the variable name (up to 8 characters) and the missing value
  // (compared as a number for a numeric field; a text field's missing value is the empty text).
  std::string name;
  bool missingFlag = false;
  std::string missing;
  // Nominal: the values found and their labels (up to 8 characters), in value order.
  std::vector<std::string> values;
  std::vector<std::string> labels;

  bool defined() const { return kind != Kind::None; }
};

// One field offered to the variables dialog.
struct HeaderVariableField
{
  std::string label;  // the field's label (ANSI)
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
  std::vector<std::string> values;  // the distinct values found, as text, in value order
};

// The variables dialog: one definition per field, or nothing when cancelled.
// The GUI installs it; without one no definitions come back.
using HeaderVariablesAsk =
    std::function<std::optional<std::vector<HeaderVariable>>(const std::vector<HeaderVariableField>& fields)>;
void setHeaderVariablesDialog(HeaderVariablesAsk dialog);
std::optional<std::vector<HeaderVariable>> runHeaderVariablesDialog(const std::vector<HeaderVariableField>& fields);

// The label list: numerical variables give their name, nominal ones their
// labels in value order (a label equal to the previous value's is skipped).
// A label found twice alerts "Label '...' exists more than once" and gives nothing.
std::optional<std::vector<std::string>> NODOUBLE(const std::vector<HeaderVariable>& definitions);
// Every empty label takes the nearest label above it.
std::vector<std::string> fillLabels(std::vector<std::string> labels);

namespace header_cornell {
// A value of field `field` (0-based) of the current record of `table` as the variables see it:
// numbers with the field's length and decimals, texts trimmed.
std::string valueText(const WorkArea& table, int field);
// The distinct values of each field from the second, in value order; empty when cancelled.
std::vector<std::vector<std::string>> collectValues(WorkArea& table, Meter& progress);
// Writes the file for the records of `table` (field 1 the relevé number,
// then one field per definition). False when cancelled or the file could not be made.
bool write(const std::string& path, WorkArea& table, const std::vector<HeaderVariable>& definitions,
           const std::vector<std::string>& labels, Meter& progress);
} // namespace header_cornell
