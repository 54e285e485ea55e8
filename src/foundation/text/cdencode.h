#pragma once
// The program's keyed byte scrambler: obfuscation of user names and protected species lists, not encryption.

#include <string>
#include <string_view>

// Scrambles `text` with `key`; applying it twice with the same key gives the
// text back. Each byte is XORed with a key byte and with a fixed constant;
// the key bytes run in order and at every wrap the first key byte serves
// twice in a row. An empty key returns the text unchanged.
std::string CDENCODE(std::string_view text, std::string_view key);
std::string CDDECODE(std::string_view text, std::string_view key);

// The key that the users table and protected species lists are scrambled with.
extern const char* const kScramblerKey;
