#include "species/auteur.h"

#include "foundation/text/xbase_text.h"

std::string AUTEUR(std::string_view name)
{
  // Behind " = " follows a synonym, whose ranks do not count.
  std::string_view searched = name;
  if (const std::size_t equals = name.find(" = "); equals != std::string_view::npos)
    searched = name.substr(0, equals);
  const std::string trimmed = xbase_text::trimRight(searched);
  for (const char* rank : {"ssp.", "var.", "forma", "fo.", "nm."}) {
    const std::size_t at = trimmed.find(rank);
    if (at != std::string::npos)
      return xbase_text::trimRight(name.substr(0, at));
  }
  return xbase_text::trimRight(name);
}
