#include "foundation/edit_context.h"

namespace {

EditContext* g_current = nullptr;

} // namespace

EditContext* EditContext::current() { return g_current; }

EditContext::Scope::Scope(EditContext& context) : m_previous(g_current) { g_current = &context; }

EditContext::Scope::~Scope() { g_current = m_previous; }
