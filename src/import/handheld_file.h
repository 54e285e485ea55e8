#pragma once
// The relevé file of the handheld edition ("releves_*.xml") as read by an XML parser: dictionary, relevés and species records.

#include <string>
#include <utility>
#include <vector>

// One field of the file's dictionary, as the file gives it.
struct HandheldFieldDef
{
  std::string name;
  std::string type;
  std::string length;
};

// One relevé or species record: its relevé number and its other values in
// file order, names in lower case, values in the program's code page.
struct HandheldRecord
{
  std::string releveNr;
  std::vector<std::pair<std::string, std::string>> values;
};

struct HandheldFile
{
  std::vector<HandheldFieldDef> dictionary;
  std::vector<HandheldRecord> plots;
  std::vector<HandheldRecord> species;
};

enum class HandheldRead { Ok, CannotOpen, Damaged, NotHandheld, NoDictionary };

// Reads the whole file. The root must be `NewDataSet`; below it the leaf
// elements of the `dictionary`, `plots` and `opnamen` elements are read in
// document order, whatever their nesting and line layout: in the dictionary
// a `name` is followed by the type and the length; in the others a
// `releve_nr` starts a record and `id` is passed over. Texts are trimmed of
// blanks, TABs and line ends; `remarks` keep their inner line breaks as CR
// LF, other values have them as "; ". `detail` names the line of a fault.
HandheldRead readHandheldFile(const std::string& path, HandheldFile& file, std::string& detail);
