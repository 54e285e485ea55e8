#pragma once
// Folder and file functions shared by every module: normalising, creating, checking, renaming and erasing.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/table/xdate.h"

// Folder text with "/" separators and one trailing "/": right-trimmed, "^"
// read as "%", and the first "%NAME%" replaced by the value of that
// environment variable, put in front, when it is set.
std::string PROPERDIR(const std::string& folder);
// True when the folder exists or was created (asking first when `ask`). A
// leading drive ("C:") names the file system root.
bool VALIDDIR(const std::string& folder, bool ask = true);
bool LRMDIR(const std::string& folder);
// True when `folder` + `file` may be written: an existing file is erased
// after the user agrees, and the folder must accept a new file.
bool FILEEXISTS(const std::string& file, const std::string& folder, bool mustExist = false);
int64_t FILESIZE(const std::string& file);
XDate FILEDATE(const std::string& file);
// Last-write time "hh:mm:ss"; empty when the file does not exist.
std::string FILETIME(const std::string& file);
bool MEMOWRITE(const std::string& file, const std::string& text);
// A new empty file open for reading and writing; -1 on failure.
int FCREATE_(const std::string& file);
// 0 on success, -1 on failure (after an alert naming the fault). An existing
// target is refused, never overwritten.
int FRENAME_(const std::string& oldName, const std::string& newName);
int FERASE_(const std::string& file);
// Text of a file error code ("??" for codes without one).
std::string CDDOSMSG(int code);
// The file error code of the last failed file call in this module (0 when it
// succeeded), in the numbering of CDDOSMSG.
int FERROR();
// The CDDOSMSG code for an errno value.
int dosErrorCode(int errnoValue);
// Full paths of every file named `name` (without regard to case) in `folder`
// and its sub-folders, down to four levels below it.
std::vector<std::string> AFINDFILE(const std::string& name, const std::string& folder);
