#pragma once
// Checks of names the user types: database, species list, file and field names, and the typed-key start of a cell edit.

#include <string>

// True when the trimmed name is not empty and holds none of . * / | \ [ ] % @ ^ + ( ) =
// nor a "?", which stands for a typed character the code page cannot hold.
bool VALIDDBFNAME(const std::string& name, bool speciesList = false);
// As VALIDDBFNAME, but a point is allowed.
bool VALIDFILENAME(const std::string& name);
// False, after the alert naming `what` ("user", "database" ...), when the name
// holds a "?": a typed character the code page cannot hold arrives as one.
bool STORABLENAME(const std::string& name, const std::string& what);
// True for one plain folder name (or none): no separator, not "." or "..",
// no character the code page cannot hold.
bool VALIDFOLDERNAME(const std::string& name);
// True for a field name of letters, digits and "_" that does not start with a digit.
bool CHKFIELD(const std::string& fieldName);
// The same test without a message, with the ten characters a field name holds at most.
bool isFieldName(const std::string& fieldName);
// 2 when `text` was blank and `key` is a character: the text becomes that
// character padded with blanks to the text's length. Otherwise 1.
int PUSHCHAR(std::string& text, int key);
