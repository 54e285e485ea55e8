#include "species/species_checkgenus.h"

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "species/free_code.h"
#include "species/genus_table.h"

std::string SPECIES_CHECKGENUS(GenusTable& table, std::string_view name, const std::function<void(const std::string&)>& say)
{
  const std::string noCode = "    ";
  if (name.empty())
    return noCode;
  if (const auto stored = table.codeOfName(std::string(name)))
    return *stored;
  // "X_" marks a hybrid genus.
  const std::string upperName = xbase_text::replaceAll(codepage::upper(name), "X_", "*");
  const std::string further = upperName.size() > 4 ? upperName.substr(4) : "";
  const std::string code = freeCode(xbase_text::padRight(upperName, 4), 3, further, '!', '~',
                                    [&](const std::string& c) { return table.hasCode(c); }, say);
  if (code.empty())
    return noCode;
  table.append(code, std::string(name));
  return code;
}
