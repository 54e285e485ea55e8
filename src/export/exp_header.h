#pragma once
// EXP_HEADER: chosen header fields of the selected relevés, one row per relevé, as a spreadsheet, fixed-width or delimited text, dBase table or Cornell file of header variables.

#include <string>
#include <vector>

#include "foundation/dictionary/dictionary_types.h"
#include "platform/xbase/xb_value.h"

class Meter;

// The options of the header-data export, as its dialog fills the option array.
struct HeaderExportOptions
{
  enum Format { Spreadsheet = 1, Fixed = 2, Delimited = 3, Dbase = 4, Cornell = 5 };

  std::string folder;                  // slot 1
  std::string file = "qdhabitx.xlsx";  // slot 2
  std::string structureFile;           // slot 3; empty: none is written
  bool excludeEmpty = true;            // slot 4: relevés without species get no row
  int format = Spreadsheet;            // slot 5
  // The delimited format's delimiter and decimal sign (the program's format choice).
  std::string delimiter = ",";
  std::string decimal = ".";

  // The option array and back; the delimiter and decimal sign come from the program's settings.
  static HeaderExportOptions fromInfo(const std::vector<XbValue>& info);
  void toInfo(std::vector<XbValue>& info) const;
};

// Writes the fields of `fields` at the `picked` positions (1-based) for every
// selected relevé. With `juice` the format is fixed width and the relevé
// number (position 1) leads. Relevés whose database does not open or that
// are not in their header table are left out. Returns false when nothing
// was written (cancelled, or the user was told why).
bool EXP_HEADER(Meter& progress, HeaderExportOptions options, const DictGroup& fields, std::vector<int> picked,
                bool juice = false);
