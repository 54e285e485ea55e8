#pragma once
// TADMIN: the provenance table of the open database (GUID, source, creator and editor of every relevé).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/tables/db_entry.h"
#include "platform/table/xdate.h"

class WorkArea;

class TADMIN
{
public:
  TADMIN();

  bool Open(const DbEntry& database, bool shared, bool readOnly);
  void Close();
  // Creates an empty table in `folder`; with `fill`, one row per relevé of the open header table.
  bool CreateTable(const std::string& folder, bool fill = true);
  // Brings an older form of the table to the current one, keeping every row.
  bool ConvertTable(const DbEntry& database, bool shared, bool readOnly);
  void SetRelation();
  void ClearRelation();

  // The provenance row of a new relevé; false when it could not be written
  // (true with nothing to write: no table open, or no right to write).
  bool Append(long releveNr);
  void Add(const std::string& sourceDb, const std::string& releveNr, const std::string& guid,
           const std::string& creator, const std::string& created, const std::string& modifier,
           const std::string& modified, const std::string& quality);
  // The provenance row of a relevé that a relevé of another database
  // becomes as `releveNr` (a copy or an append), appended to the provenance
  // table `target` under the caller's lock: the source's row field by field
  // by name, GUID included, when `source` stands on one; otherwise a row of
  // its own from `sourceDb`, with a new GUID, created now by this user.
  static bool CarryRow(WorkArea& target, long releveNr, const WorkArea* source, const std::string& sourceDb);
  void Update();
  // The update of many relevés at once (a row added for a relevé without
  // one), with the table for this process alone when nobody else has it open.
  void UpdateMany(const std::vector<long>& releves);
  std::string Status();
  void Delete();
  void Pack();
  // The rows of the metadata dialog: {parameter, value}.
  std::vector<std::pair<std::string, std::string>> ShowData();

  // Field accessors: read without a value, store (writable, under a record lock) with one.
  std::string cSource_Db(const std::string* value = nullptr);
  std::string cModify_user(const std::string* value = nullptr);
  std::string cCreate_user(const std::string* value = nullptr);
  std::string cModify_date(const XDate* value = nullptr);
  std::string cCreate_date(const XDate* value = nullptr);
  std::string cGuid(const std::string* value = nullptr);
  int nNDFFQual(const int* value = nullptr);
  bool lChanged();
  std::string GetUser();
  void SetUser(const std::string& name);

  bool lOpen = false;
  std::string cAlias;
  std::string cTable = "QdAdmin";
  bool lRelation = false;
  bool lReadOnly = true;
  std::string cDatabase;

private:
  WorkArea* area() const;
  bool writable() const { return lOpen && !lReadOnly; }
  bool onRow() const;
  bool appendRow(long releveNr, const std::string& source, const std::string& guid, const std::string& creator,
                 const XDate& created);
  std::string textField(const char* field, const std::string* value);
  std::string dateField(const char* field, const XDate* value);
  bool convertInto(WorkArea& old, const std::string& built);
  // Runs `write` on this table under NETLOCK `mode`, keeping the selected area; then unlocks.
  bool locked(int mode, const std::function<bool(WorkArea&)>& write);
  std::string m_folder;
};

// The provenance object of the run; nullptr before start-up creates it.
TADMIN* OADMIN();
void setOADMIN(TADMIN* admin);
