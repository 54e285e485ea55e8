#include "species/flora_key_functions.h"

#include "foundation/tables/area_context.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_function_registry.h"
#include "species/flora.h"

namespace {

std::string part(std::string_view text, size_t from)
{
  std::string s = from < text.size() ? std::string(text.substr(from, 3)) : std::string();
  s.resize(3, ' ');
  return s;
}

std::string trimmedUpper(std::string_view name)
{
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  const size_t last = name.find_last_not_of(' ');
  return codepage::upper(name.substr(first, last - first + 1));
}

// The area the key is being evaluated on, or nullptr outside a table.
WorkArea* keyArea(const XbCall& call)
{
  auto* context = dynamic_cast<AreaContext*>(call.context());
  return context ? context->area() : nullptr;
}

// Fields are stored in OEM; the key is built on the readable ANSI name and
// stored back in OEM like every other key of the table.
void abbreviatKey(const XbCall& call, XbValue& out)
{
  WorkArea* area = keyArea(call);
  std::string name;
  if (area && area->fieldIndex("ABBREVIAT") >= 0) {
    name = area->getString("ABBREVIAT");
    if (FLORA* flora = OFLORA())
      name = flora->DeCode(name, area->alias());
  }
  out.setText(codepage::ansiToOem(nameKey(codepage::oemToAnsi(name))));
}

void nativeKey(const XbCall& call, XbValue& out)
{
  WorkArea* area = keyArea(call);
  std::string name;
  if (area && area->fieldIndex("NATIVENAME") >= 0)
    name = area->getString("NATIVENAME");
  out.setText(codepage::ansiToOem(nativeNameKey(codepage::oemToAnsi(name))));
}

} // namespace

std::string nameKey(std::string_view name)
{
  const std::string text = trimmedUpper(name);
  const size_t blank = text.find(' ');
  return part(text, 0) + part(text, blank == std::string::npos ? 0 : blank + 1);
}

std::string nativeNameKey(std::string_view name)
{
  std::string text = trimmedUpper(name);
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    text.resize(kNameKeyLength, ' ');
    return text.substr(0, kNameKeyLength);
  }
  return part(text, 0) + part(text, blank + 1);
}

void registerFloraKeyFunctions()
{
  XbFunctionRegistry& registry = XbFunctionRegistry::global();
  registry.add("_ABBREVIAT", 0, 0, abbreviatKey, true);
  registry.add("_NATIVENAME", 0, 0, nativeKey, true);
}
