#pragma once
// HeaderField: what the browse needs of one header-table field, from the dictionary and the table.

#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

class WorkArea;

struct HeaderField
{
  int number = 0;          // 1-based field number of the header table
  std::string name;        // field name in the table
  char type = 'C';
  int length = 0;
  int decimals = 0;
  std::string picture;     // dictionary picture, empty when none
  std::string caption;     // dictionary caption (ANSI), the field name when none
  bool mandatory = false;
  int list = 0;            // popup list number, 0 when none
  XbValue validation;      // the compiled validation block, nil when none

  // The browse text of this field of the area's current record (ANSI):
  // characters from OEM, everything through the picture (a picture holding
  // "56" leaves text unformatted), the remarks field as the full remarks.
  std::string text(WorkArea& area) const;
  // A number or date field of the current record that holds only blanks: no
  // value, shown empty and carried as nil, never as 0.
  bool holdsNoValue(const WorkArea& area) const;
  // The stored value of the current record with the field's type (a text in
  // ANSI); nil for a number or date that holds no value.
  XbValue value(const WorkArea& area) const;
  // A cell's text (ANSI) read as a value of the field's type: numbers as
  // VAL reads them, dates dd/mm/yyyy, logicals T, Y or J for true; an empty
  // text in a number or date field is nil (no value).
  XbValue parse(const std::string& text) const;
  // Puts a value into the record buffer of `area`; nil leaves the field
  // blank, and a value of another type (a validator may leave a text in a
  // number field) is read as text first.
  bool put(WorkArea& area, const XbValue& value) const;
  // Why put would refuse `value` (a number too wide for the field: its
  // caption, name and the value); empty when the field takes it.
  std::string refusal(const XbValue& value) const;

  // The field `number` of `area` ("hab"), completed from the header dictionary.
  static HeaderField of(const WorkArea& area, int number);
  // The popup list the header dictionary gives the field named `name` (the
  // authors' list for "AUTHOR", whichever number it has); 0 when none.
  static int listOf(const std::string& name);
  // The fields the browse shows, in column order: the global form (field 1
  // first), with field 55 second in a monitoring-network database.
  static std::vector<int> browseColumns(const WorkArea& area, bool monitoring);
};
