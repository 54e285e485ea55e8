#include "foundation/text/locale_info.h"

#include <cstdlib>
#include <string_view>

namespace {

struct CodePages
{
  std::string_view language;
  int oem;
  int ansi;
};

// Languages by the code pages Windows gives their locales; any other
// language has the Western pages 850 and 1252.
constexpr CodePages kLanguages[] = {
    {"en", 437, 1252}, {"el", 737, 1253}, {"cs", 852, 1250}, {"pl", 852, 1250}, {"hu", 852, 1250},
    {"sk", 852, 1250}, {"sl", 852, 1250}, {"hr", 852, 1250}, {"ro", 852, 1250}, {"bs", 852, 1250},
    {"sq", 852, 1250}, {"ru", 866, 1251}, {"uk", 866, 1251}, {"be", 866, 1251}, {"bg", 866, 1251},
    {"mk", 866, 1251}, {"sr", 855, 1251}, {"tr", 857, 1254}, {"he", 862, 1255}, {"ar", 720, 1256},
    {"lt", 775, 1257}, {"lv", 775, 1257}, {"et", 775, 1257}};
constexpr CodePages kWestern = {"", 850, 1252};

std::string currentLocaleName()
{
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value)
      return value;
  }
  return "C";
}

}  // namespace

std::optional<std::string> localeInfo(const std::string& localeName, int informationType)
{
  if (informationType != kLocaleOemCodePage && informationType != kLocaleAnsiCodePage)
    return std::nullopt;
  const std::string_view language = std::string_view(localeName).substr(0, localeName.find_first_of("_.@"));
  CodePages pages = kWestern;
  for (const CodePages& entry : kLanguages)
    if (entry.language == language)
      pages = entry;
  // The C and POSIX locales are the English ones.
  if (language == "C" || language == "POSIX")
    pages = kLanguages[0];
  return std::to_string(informationType == kLocaleOemCodePage ? pages.oem : pages.ansi);
}

std::optional<std::string> GETLOCALINFO(int, int informationType)
{
  return localeInfo(currentLocaleName(), informationType);
}

std::string defaultEncodingFor(int oemCodePage)
{
  switch (oemCodePage) {
  case 737:
  case 1253: return "Windows-1253 (Greek)";
  case 852:
  case 1250: return "windows-1250 (Central Europe)";
  case 855:
  case 866:
  case 1251: return "windows-1251 (Cyrillic)";
  default: return "Windows-1252 (Latin 1)";
  }
}

std::string DEFAULTENCODING()
{
  const std::optional<std::string> page = GETLOCALINFO(kLocaleSystemDefault, kLocaleOemCodePage);
  return defaultEncodingFor(page ? std::atoi(page->c_str()) : 0);
}
