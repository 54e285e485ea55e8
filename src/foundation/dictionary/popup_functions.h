#pragma once
// The pickers and look-ups over the loaded popup lists: BUTTONCLICK, POPUP, REF_CODE, AGETSTRING.

#include <optional>
#include <string>
#include <vector>

#include "foundation/tables/index_def.h"

class WorkArea;

// The field's button: list numbers above 0 open POPUP, -1 and -3 REF_CODE,
// -2 nothing, 0 the alert "No popup list available". `current` is the
// field's value; the chosen code, nothing when none was chosen.
std::optional<std::string> BUTTONCLICK(int list, const std::string& current);
// The pick list of popup list `list` (1-based) starting from `current`.
// An empty list gives its alert and `current` back.
std::optional<std::string> POPUP(int list, const std::string& current);
// The bibliographic reference picker over qdrefenc of the dictionary folder.
std::optional<std::string> REF_CODE(const std::string& current);
// The description of the first row whose code begins with `code` (a code as
// the tables store it, trimmed on the right); its text third column goes to
// `extra`. The result is program text (ANSI), as the loaded lists hold their
// descriptions: an empty code, or one no row begins with, comes back
// converted to it. Callers convert nothing further.
std::string AGETSTRING(int list, const std::string& code, std::string* extra = nullptr);
// As AGETSTRING, but a code no row begins with gives an empty text.
std::string AGETSTRINGEX(int list, const std::string& code, std::string* extra = nullptr);

// The index of a popup-list table: one tag per leading field (the first
// two), named after the field and keyed on it, in the table's own .cdx.
std::vector<IndexDef> popupIndexDefs(const WorkArea& area, const std::string& base);
// Opens a popup-list table read-only under `alias` with that index (built
// when missing, stale or without its second tag).
bool openPopupTable(const std::string& base, const std::string& alias);
