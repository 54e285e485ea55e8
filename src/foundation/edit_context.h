#pragma once
// EditContext: the edit a field validator checks, here one single entry control (a grid cell, a list entry).

#include <utility>

#include "platform/xbase/xb_value.h"

// Validators run inside a compiled dictionary block and learn what they
// check from the context of the edit that evaluates the block: the field's
// dictionary number and the entry control's value. A validator may rewrite
// that value (a code padded with zeros, a normalised date); the caller takes
// the value back from the control when the validator accepts.
class EditContext
{
public:
  EditContext(int field, int column, XbValue value) : field(field), column(column), oRecord(std::move(value)) {}

  // The context of the validation running now; nullptr outside one.
  static EditContext* current();

  // Makes a context current for its lifetime; scopes nest.
  class Scope
  {
  public:
    explicit Scope(EditContext& context);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    EditContext* m_previous;
  };

  int field = 0;    // dictionary number of the edited field
  int column = 0;   // the grid column whose cell is the entry control
  XbValue oRecord;  // the entry control's value
};
