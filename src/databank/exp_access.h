#pragma once
// EXP_ACCESS: the selected relevés, their identification results and the lookup tables written into a new "Access" database (a SQLite file made through the SQLite ODBC driver).

#include <string>
#include <vector>

#include "platform/table/dbf_file.h"
#include "platform/xbase/xb_value.h"

class ErrorBatch;
class Meter;

// The options of the database export, as its dialog fills the option array.
struct AccessExportOptions
{
  std::string folder;                  // slot 1
  std::string file = "qdexport.mdb";   // slot 2
  bool popupLists = true;              // slot 3: the lookup tables
  int headerStructure = 1;             // slot 4: 1 the 36 standard fields, 2 every field
  int speciesStructure = 1;            // slot 5: 1 the 4 standard fields, 2 every field
  bool speciesList = true;             // slot 6: the species the relevés use
  int version = 1;                     // slot 7: 2 for the newer database application

  static AccessExportOptions fromInfo(const std::vector<XbValue>& info);
  void toInfo(std::vector<XbValue>& info) const;
  // Slot 1 as a folder path followed by slot 2, both right-trimmed.
  std::string targetPath() const;
};

// Writes the database under the message log, which shows its messages at
// the end. `progress` gets the selection's rows as total; its cancel flag
// ends the walk, and a cancelled or failed export leaves no file (an older
// file of the name stays). Returns the path written, empty when none was.
std::string EXP_ACCESS(Meter& progress, const AccessExportOptions& options, const std::vector<DbfField>& aCumHabFlds,
                       const std::vector<DbfField>& aCumAbuFlds, bool newerApplication = false);
// The same with the message log the caller keeps open.
std::string EXP_ACCESS_(Meter& progress, const AccessExportOptions& options, const std::vector<DbfField>& aCumHabFlds,
                        const std::vector<DbfField>& aCumAbuFlds, bool newerApplication, ErrorBatch& log);

// The column type of a table field: TEXT(length), BIT, BYTE, SMALLINT,
// INTEGER, REAL or LONGTEXT; empty for a type that is left out (dates).
std::string EXTENDSQL(const DbfField& field);
