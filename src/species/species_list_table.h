#pragma once
// The layout of a species list's table: file names, the fields of a new list and the number key.

#include <string>
#include <vector>

#include "platform/table/dbf_file.h"

class WorkArea;

inline constexpr const char* kSpeciesTable = "species.dbf";
inline constexpr const char* kSpeciesMemo = "species.fpt";
inline constexpr const char* kSpeciesIndex = "species.cdx";

// Species numbers: keys are five characters, so 99999 is the highest.
constexpr int kMaxSpeciesNr = 99999;
// Former synonyms of a converted list are numbered from here.
constexpr int kFirstSynonymNr = 50001;
// Dummy species are numbered from here, below the numbers users may add to a
// protected list.
constexpr int kFirstDummyNr = 80000;
constexpr int kFirstUserNr = 90000;

// The seven fields a new, empty list is created with.
std::vector<DbfField> newListFields();
// A species number as the number tag holds it: five characters, right-aligned.
std::string numberKey(int n);
// The number in a numeric field of the current record.
int intField(const WorkArea& area, const char* field);
// Text of a character field, OEM bytes turned into program text, trimmed on the right.
std::string textField(const WorkArea& area, const char* field);
std::string trimRight(std::string text);
// A memo or character field (AUTHOR, NATIVENAME: older lists keep them as
// text) as program text, trimmed on the right; empty when the table lacks it.
std::string memoOrText(const WorkArea& area, const char* field);
// The protection test: on the first non-synonym row in record order, the
// first three characters of SHORTNAME differ from those of ABBREVIAT. An
// empty list (or one of synonyms only) is not protected.
bool firstAcceptedIsScrambled(WorkArea& area);

// The number order (the first) and the old-number order (the fifth, only in
// lists that map old species numbers).
inline constexpr const char* kNumberOrder = "speciesnr";
inline constexpr const char* kLetterCodeOrder = "lettercode";
inline constexpr const char* kOldNumberOrder = "oldspecnr";

// The name-key order: the tag "combination" cut to the ten characters that a
// tag name holds in a compound index.
inline constexpr const char* kNameOrder = "combinatio";
