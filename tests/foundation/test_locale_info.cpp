/*
 * Checks how a locale name leads to a pair of code pages, how an OEM or ANSI page number leads to
 * a default encoding name, and how the environment supplies the locale when none is named.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/text/locale_info.h"

namespace {

TEST(LocaleInfo, CodePagesFollowTheLanguage)
{
  // What follows a dot or an @ does not count: "ru_RU.KOI8-R" still gives 866 and 1251.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"nl_NL.UTF-8", "850", "1252"}, {"el_GR.UTF-8", "737", "1253"}, {"cs_CZ", "852", "1250"},
      {"ru_RU.KOI8-R", "866", "1251"}, {"C", "437", "1252"},         {"de_DE@euro", "850", "1252"}};
  for (const auto& [name, oem, ansi] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(localeInfo(name, kLocaleOemCodePage), oem);
    EXPECT_EQ(localeInfo(name, kLocaleAnsiCodePage), ansi);
  }
  // An unknown kind of information gives no value rather than an empty string.
  EXPECT_EQ(localeInfo("nl_NL", 1), std::nullopt);
}

TEST(LocaleInfo, DefaultEncodingByOemCodePage)
{
  const std::pair<int, const char*> cases[] = {
      {737, "Windows-1253 (Greek)"},      {1253, "Windows-1253 (Greek)"},         {852, "windows-1250 (Central Europe)"},
      {1250, "windows-1250 (Central Europe)"}, {855, "windows-1251 (Cyrillic)"}, {866, "windows-1251 (Cyrillic)"},
      {1251, "windows-1251 (Cyrillic)"},  {850, "Windows-1252 (Latin 1)"},       {437, "Windows-1252 (Latin 1)"},
      {0, "Windows-1252 (Latin 1)"}};
  for (const auto& [page, name] : cases)
    EXPECT_EQ(defaultEncodingFor(page), name) << page;
}

TEST(LocaleInfo, TheEnvironmentChoosesTheLocale)
{
  const char* old = std::getenv("LC_ALL");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("LC_ALL", "el_GR.UTF-8", 1);
  EXPECT_EQ(GETLOCALINFO(kLocaleSystemDefault, kLocaleOemCodePage), "737");
  EXPECT_EQ(DEFAULTENCODING(), "Windows-1253 (Greek)");
  // An unset variable is removed again instead of being left as an empty one.
  if (old)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

}  // namespace
