#pragma once
// IMP_XML_CE and IMPORTXMLCE: relevés recorded on the handheld edition back into the open database.

#include <functional>
#include <optional>
#include <string>

#include "platform/table/dbf_file.h"

// The choices of the dialog IMPORT_XML_CE.
struct XmlCeImportChoice
{
  bool overwrite = false;          // 101 "Overwrite existing releves"
  bool overwriteFixed = false;     // 101 is on and disabled (the header table is empty)
  bool scanDevice = true;          // 102 "Automatically scan the PDA for export files"
  bool dutchCoordinates = false;   // 103, shown disabled
};

namespace imp_xml_ce {
// The dialog: false on Cancel. Without one installed the choice stays as given.
std::function<bool(XmlCeImportChoice&)>& importDialog();
// A field definition of the file's dictionary as the table takes it: a
// dBASE name (a letter, then letters, digits and "_", cut to ten characters,
// upper case); "nvarchar" and any type the program does not know a
// character field of that length (1 to 254), "int" a whole number (1 to 20
// wide), "float" and the other decimal types a number of the length plus 7
// (at most 15) with 6 decimals. Nothing, with the reason in `why`, when
// the definition cannot be a field.
std::optional<DbfField> tableField(const std::string& name, const std::string& type, const std::string& length,
                                   std::string& why);
} // namespace imp_xml_ce

// The Import menu's "QuadrellCE XML file".
void IMP_XML_CE();
// Imports one relevé file into the open database; with `overwrite`
// relevés whose number exists take the file's values, otherwise they are
// passed over; with `coordinates` the metre coordinate fields are added when
// missing. False when the file was refused (the user was told).
bool IMPORTXMLCE(const std::string& file, bool overwrite, bool coordinates);
// Erases the relevé files ("releves_*.xml") that the transfer tool copied into the hand-over folder.
void DELETEFILES();
