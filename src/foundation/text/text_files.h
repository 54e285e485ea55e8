#pragma once
// Handle-based line reading of text files: the same handles serve the plain low-level file calls.

#include <cstdint>
#include <string>

// Open modes of FOPEN_ (the sharing bits above them are accepted and ignored).
constexpr int kFoRead = 0;
constexpr int kFoWrite = 1;
constexpr int kFoReadWrite = 2;

// Opens `fileName` (found without regard to case; "\" taken as "/") with a
// line reader standing on line 1; -1 when it cannot be opened or read.
int FOPEN_(const std::string& fileName, int mode = kFoRead);
// Closes the handle and forgets its reader; a handle without a reader (one
// made by FCREATE_) is closed as a plain handle.
void FCLOSE_(int handle);
// The current line without its CR and LF characters, as program text (a
// UTF-8 file is decoded, any other read as ANSI); then moves to the next.
std::string FREADLINE(int handle);
void FGOTOP(int handle);
void FADVANCE(int handle);
void FREWIND(int handle);
bool FEOF(int handle);
bool FBOL(int handle);
void FSEEKLINE(int handle, long lineNumber);
// Offset of the start of the line holding `text`, -1 when not found from the
// current position in `direction` (0 forward, 1 backward).
int64_t FLOCATE(int handle, const std::string& text, int direction = 0);
// The number of line ends in the file when it was opened.
long FLINECOUNT(int handle);
// Block length of the line scan for readers opened afterwards.
void FLINELEN(long length);
