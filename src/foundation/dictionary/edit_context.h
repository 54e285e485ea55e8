#pragma once
// EditContext: the edit a field validator checks: one entry control, or the relevé editor's whole form.

#include <utility>
#include <vector>

#include "platform/xbase/xb_value.h"

// Validators run inside a compiled dictionary block and learn what they
// check from the context of the edit that evaluates the block.
//
// Single-field mode (a grid cell, a list entry, the replace dialog): `field`
// is the dictionary number of the edited field and `oRecord` the entry
// control's value.
//
// Form mode (the relevé editor): `aRecord` holds the values of the form's
// entry fields indexed by dictionary number (element 0 unused) and
// `aRecordLoaded` the values as the relevé was loaded. The entry field of a
// number is its element of `aRecord`.
//
// A validator may rewrite the value it checks (a code padded with zeros, a
// normalised date); the caller takes the value back when it accepts.
class EditContext
{
public:
  EditContext(int field, int column, XbValue value) : field(field), column(column), oRecord(std::move(value)) {}
  EditContext(int field, std::vector<XbValue>& values, const std::vector<XbValue>& loaded)
      : field(field), aRecord(&values), aRecordLoaded(&loaded) {}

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

  bool formMode() const { return aRecord != nullptr; }
  // The value of the guarded field `n`: the form's entry or the single control.
  XbValue value(int n) const;
  // Puts a value into the entry field of `n` (the single control in single-field mode).
  void setValue(int n, XbValue value);
  // Form mode: the entry of `n` differs from its loaded value. Single-field mode: always.
  bool changed(int n) const;
  // Form mode: the entry of another field `n`; nil when there is none.
  XbValue formValue(int n) const;

  int field = 0;    // dictionary number of the edited field
  int column = 0;   // the grid column whose cell is the entry control
  XbValue oRecord;  // the entry control's value (single-field mode)
  std::vector<XbValue>* aRecord = nullptr;
  const std::vector<XbValue>* aRecordLoaded = nullptr;
  // The form edits a relevé that has no header row yet.
  bool newReleve = false;
  // The monitoring-network batch check logs refusals itself: no messages.
  bool quiet = false;
};

// Evaluates a field's compiled validation block with `context` current.
// True when it accepts (or `block` is no block). A block that cannot run
// refuses with its error shown, so an unchecked value is never stored.
bool runValidation(const XbValue& block, EditContext& context);
