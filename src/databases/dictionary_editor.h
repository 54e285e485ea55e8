#pragma once
// Editing the data dictionary's header definitions beyond the core fields: MODIDICTIONARY with CLEAR, ADDITEM and DELITEM.

#include <functional>
#include <string>
#include <vector>

// The entries of the dialog "Modify_Dictionary".
struct DictionaryItem
{
  std::string name;          // 110, ten characters, upper case
  std::string type = "C";    // 120, "C" or "N"
  int length = 10;           // 130, 1 to 99
  int decimals = 0;          // 140, 0 to 9
  bool zeros = false;        // 111 "Replace blanks with zeros"
  bool popup = false;        // 118 "Connect with popup list"
  std::string longCaption;   // 112 "Long field description"
  std::string shortCaption;  // 113 "Short field description"
  std::string fileName;      // 121 "File name" of the popup list
  std::string fileTitle;     // 122 "File description"
  int sort = 1;              // 123: 1 "Do not sort", 2 "Sort on code", 3 "Sort on description"
};

// "Clear": every entry back to its start (blanks of each entry's width).
void CLEAR(DictionaryItem& item);
// The list of the dialog: the header definitions from the 37th on, as field lines.
std::vector<std::string> dictionaryLines();
// "Add to dictionary": checks the entries and writes the header definition
// into dbasedic of the dictionary in use under the table's file lock; a
// popup list of the file name is connected, and made (a row of files.dbf and
// its two definitions) when the dictionary has none. The dictionary and the
// popup lists are loaded again afterwards. False, with nothing written, when
// a check or a lock fails.
bool ADDITEM(const DictionaryItem& item);
// "Delete": asks, then removes the header definition shown at list position
// `position` (from 0; the 37th definition and on) under the file lock, and
// loads the dictionary again.
bool DELITEM(int position);

// The dialog, installed by the GUI.
using DictionaryDialog = std::function<void()>;
DictionaryDialog& dictionaryDialog();
// "Modify database dictionary": the dialog, for a user with the right to edit dictionaries.
void MODIDICTIONARY();
