/*
 * Holds one pointer to the edit being validated and reads or writes that edit's values in form
 * mode or single-field mode. runValidation makes a context current through a Scope and evaluates
 * the compiled block, whose validators reach the edit through current().
 */
#include "foundation/dictionary/edit_context.h"

#include "foundation/ui/ui.h"
#include "platform/xbase/xb_block.h"

namespace {

EditContext* g_current = nullptr;

const XbValue& element(const std::vector<XbValue>* values, int n)
{
  static const XbValue nil;
  return values && n >= 1 && n < static_cast<int>(values->size()) ? (*values)[static_cast<size_t>(n)] : nil;
}

} // namespace

EditContext* EditContext::current() { return g_current; }

EditContext::Scope::Scope(EditContext& context) : m_previous(g_current) { g_current = &context; }

EditContext::Scope::~Scope() { g_current = m_previous; }

XbValue EditContext::value(int n) const { return formMode() ? element(aRecord, n) : oRecord; }

void EditContext::setValue(int n, XbValue value)
{
  // In form mode a number outside the record is dropped silently; element 0 is never written.
  if (!formMode())
    oRecord = std::move(value);
  else if (n >= 1 && n < static_cast<int>(aRecord->size()))
    (*aRecord)[static_cast<size_t>(n)] = std::move(value);
}

bool EditContext::changed(int n) const
{
  return !formMode() || !(element(aRecord, n) == element(aRecordLoaded, n));
}

XbValue EditContext::formValue(int n) const { return element(aRecord, n); }

bool runValidation(const XbValue& block, EditContext& context)
{
  if (!block.isBlock())
    return true;
  XbValue verdict;
  std::string error;
  bool ran = false;
  {
    // The inner block ends the scope before the alert, so the previous context is current again
    // while the message shows.
    EditContext::Scope scope(context);
    ran = block.asBlock()->eval({}, verdict, &error);
  }
  if (!ran)
    ui().alert(error);
  // A block that runs but yields something other than a logical refuses too.
  return ran && verdict.isLogical() && verdict.asLogical();
}
