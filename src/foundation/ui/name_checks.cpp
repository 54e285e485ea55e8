/*
 * Tests typed names and shows an alert for the first rule broken. The database, folder and file
 * checks work on a trimmed copy and end in STORABLENAME, so the caller's own string keeps its
 * outer blanks. The field name tests share isFieldChar() instead, and PUSHCHAR stands apart from
 * all of these.
 */
#include "foundation/ui/name_checks.h"

#include <algorithm>
#include <cctype>

#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"

namespace {

// Differs from the file set below by the point alone.
constexpr const char* kDbfIllegal = ".*/|\\[]%@^+()=";
constexpr const char* kFileIllegal = "*/|\\[]%@^+()=";
// A typed character that the program's code page (Windows-1252) lacks
// arrives as this one; no file or folder name of ours may hold it.
constexpr char kUnstorable = '?';
// Key codes above this are characters.
constexpr int kLastControlKey = 30;

// The first illegal character of the name, 0 when none.
char illegalIn(const std::string& name, const char* illegal)
{
  // Finds the earliest offender in the name, whatever its place in the set: "a)b/" gives ")".
  const size_t at = name.find_first_of(illegal);
  return at == std::string::npos ? 0 : name[at];
}

// Field names of .dbf tables are ASCII.
bool isFieldChar(char c)
{
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool STORABLENAME(const std::string& name, const std::string& what)
{
  if (name.find(kUnstorable) == std::string::npos)
    return true;
  ui().alert("The " + what + " name holds a character that cannot be stored (or a ?).\r\n"
             "Use the letters of Western European languages only");
  return false;
}

bool VALIDDBFNAME(const std::string& name, bool speciesList)
{
  const std::string what = speciesList ? "species list" : "database";
  const std::string trimmed = xbase_text::trim(name);
  if (trimmed.empty()) {
    ui().alert("Empty " + what + " name");
    return false;
  }
  if (const char c = illegalIn(trimmed, kDbfIllegal)) {
    ui().alert("Illegal character in " + what + " name (" + std::string(1, c) + ")");
    return false;
  }
  return STORABLENAME(trimmed, what);
}

bool VALIDFOLDERNAME(const std::string& name)
{
  const std::string trimmed = xbase_text::trim(name);
  // An empty name passes here, unlike in the database and file checks, because having no folder is
  // allowed.
  if (trimmed.empty())
    return true;
  if (const char c = illegalIn(trimmed, "/\\")) {
    ui().alert("Illegal character in folder name (" + std::string(1, c) + ")");
    return false;
  }
  // A name of points alone, such as "..", would lead to the current or parent folder; "a.b"
  // passes.
  if (trimmed.find_first_not_of('.') == std::string::npos) {
    ui().alert("Illegal folder name (" + trimmed + ")");
    return false;
  }
  return STORABLENAME(trimmed, "folder");
}

bool VALIDFILENAME(const std::string& name)
{
  const std::string trimmed = xbase_text::trim(name);
  if (trimmed.empty()) {
    ui().alert("Empty file name");
    return false;
  }
  if (const char c = illegalIn(trimmed, kFileIllegal)) {
    ui().alert("Illegal character in name (" + std::string(1, c) + ")");
    return false;
  }
  return STORABLENAME(trimmed, "file");
}

bool CHKFIELD(const std::string& fieldName)
{
  // This also guarantees that fieldName[0] exists below. The later tests see the untrimmed name,
  // so "AB " is refused for its blank.
  if (xbase_text::trim(fieldName).empty()) {
    ui().alert("A field name is required");
    return false;
  }
  const std::string title = "Error in field name " + codepage::upper(fieldName);
  // Bytes above 127 can be negative as char, and isdigit is undefined for such values, hence the
  // cast.
  if (std::isdigit(static_cast<unsigned char>(fieldName[0]))) {
    ui().alert("The first character can not be a number", title);
    return false;
  }
  for (const char c : fieldName) {
    if (isFieldChar(c))
      continue;
    // A blank would be invisible in the message, so it is spelled out.
    ui().alert("Character not valid: " + (c == ' ' ? std::string("<space>") : std::string(1, c)), title);
    return false;
  }
  return true;
}

bool isFieldName(const std::string& fieldName)
{
  // CHKFIELD has no length limit: "ABCDEFGHIJK", with 11 characters, passes there and fails here.
  constexpr size_t kLongest = 10;
  return !fieldName.empty() && fieldName.size() <= kLongest && !std::isdigit(static_cast<unsigned char>(fieldName[0])) &&
         std::all_of(fieldName.begin(), fieldName.end(), isFieldChar);
}

int PUSHCHAR(std::string& text, int key)
{
  // Keys 31 to 255 go on, as they fit in one byte. Otherwise the text stays as it was.
  if (text.find_first_not_of(' ') != std::string::npos || key <= kLastControlKey || key > 255)
    return 1;
  // Saved first because the assignment shortens the text: five blanks and key 65 become "A" and
  // four blanks, while an empty text grows to one character.
  const size_t length = text.size();
  text = std::string(1, static_cast<char>(key));
  if (length > text.size())
    text.resize(length, ' ');
  return 2;
}
