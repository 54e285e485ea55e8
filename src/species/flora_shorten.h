#pragma once
// Fits a species name to the width of a name field by shortening its longest words.

#include <string>
#include <string_view>

// Field widths of the species list's two name fields.
constexpr int kShortNameWidth = 22;  // SHORTNAME
constexpr int kAbbreviatWidth = 56;  // ABBREVIAT

// The name fitted to exactly `nWidth` characters: padded with blanks when it
// fits; otherwise, while the letters exceed the room left between single
// blanks, the longest word (the last of equally long ones) loses its last letter.
std::string SHORTEN(std::string_view cName, int nWidth);
// SHORTEN, but at the SHORTNAME width the
// notes from "(incl." or "(excl." on are cut off first.
std::string FLORA_SHORTEN(std::string_view cName, int nWidth);
// The variant for names typed as dummy species: rank words are abbreviated
// first ("subsp." to "s.", "var." to "v." ...), and nothing is cut off.
std::string shortenAbbreviated(std::string_view cName, int nWidth);
