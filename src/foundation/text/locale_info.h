#pragma once
// GETLOCALINFO and DEFAULTENCODING: the code pages of the user's locale and the XML encoding offered by default.

#include <optional>
#include <string>

inline constexpr int kLocaleSystemDefault = 2048;
inline constexpr int kLocaleUserDefault = 1024;
inline constexpr int kLocaleOemCodePage = 11;      // the OEM code page, as text
inline constexpr int kLocaleAnsiCodePage = 4100;   // the ANSI code page, as text

// The code pages of the locale that LC_ALL, LC_CTYPE or LANG names (in that
// order), as the Windows locale of its language would give them. Nil for an
// information type other than the two code pages.
std::optional<std::string> GETLOCALINFO(int locale, int informationType);
// The same for a locale name ("el_GR.UTF-8", "C"), for tests and callers that know it.
std::optional<std::string> localeInfo(const std::string& localeName, int informationType);
// The encoding name offered by default for XML exports, by the OEM code page.
std::string DEFAULTENCODING();
std::string defaultEncodingFor(int oemCodePage);
