#pragma once
// REPLACEITEM and REPLACEITEM_: search and replace of one header item over a range of relevés.

#include <functional>
#include <string>

class Meter;
class WorkArea;

// How the old value must match the field.
enum class ReplaceMatch { None = 0, WholeField = 1, AnyPart = 2, ExactPosition = 3 };

// What "Replace_Item" gathered. Values are ANSI as typed.
struct ReplaceOptions
{
  int field = 2;          // dictionary number of the header field
  long lowest = 0;
  long highest = 0;
  std::string oldValue;
  std::string newValue;
  bool automatic = false;  // automatic conversion
  bool otherItem = false;  // replace with (or add) the data of another item
  int otherField = 0;      // its dictionary number
  ReplaceMatch match = ReplaceMatch::WholeField;
};

// "Replace_Item", installed by the GUI: false on Cancel.
extern std::function<bool(ReplaceOptions& options)> replaceItemDialog;

// Whether automatic conversion exists for the field in this header table.
bool automaticConversion(const WorkArea& hab, const std::string& field);
// The command: permission, relevé-number order, the dialog and the run under a meter.
void REPLACEITEM(int field = 2);
// The replacement over the range; false when it did not run (lock refused,
// nothing to replace). Stops when `meter` is cancelled.
bool REPLACEITEM_(const ReplaceOptions& options, Meter* meter);
