#pragma once
// ImportSession: the locks and the message log of one import, released on every path out of it.

#include <string>

class WorkArea;

// The numbers new relevés of the open database may take: 1 to 999999, kept
// within the database's own range.
struct ReleveRange
{
  long low = 1;
  long high = 999999;
  bool contains(long number) const { return number >= low && number <= high; }
  // The message-log text of a number outside the range.
  std::string outside() const
  {
    return "Releve number outside the range of the database (" + std::to_string(low) + " - " + std::to_string(high) + ")";
  }
};

// Taking it puts "hab" in relevé-number order (no filter, no user sort),
// locks the header, species and remarks tables and opens the message log.
// Its end commits and unlocks the three tables and closes the log, whatever
// way the import leaves: a return, a refusal or an exception.
class ImportSession
{
public:
  // Without `lockNow` only the log is opened; lock() takes the tables later,
  // so nothing stays locked while the user answers questions.
  explicit ImportSession(bool lockNow = true);
  ~ImportSession();
  ImportSession(const ImportSession&) = delete;
  ImportSession& operator=(const ImportSession&) = delete;

  // Whether the three tables are open and locked; nothing may be written otherwise.
  bool locked() const { return m_locked; }
  // Takes the locks of a session made without them; true when all three are held.
  bool lock();
  // The highest relevé number of the header table (0 when empty).
  long highestReleveNr() const { return highestInDatabase(); }
  // The same without a session: "hab" is put in relevé-number order.
  static long highestInDatabase();
  // Adds a line to the message log (while it is open).
  static void log(const std::string& releveNr, const std::string& message);
  // Puts the header table on relevé `releveNr` (on its first record when 0
  // or absent) and has the browse read its rows anew.
  static void showReleve(long releveNr = 0);
  // Appends a header record of relevé `releveNr` (with COVERSCALE when a
  // scale is given) and its provenance row.
  static void appendReleve(long releveNr, const std::string& scale = {});
  // Appends a species record of the open database; the layer only when `withLayer`.
  static void appendSpecies(long releveNr, long speciesNr, const std::string& storedCover, int layer, bool withLayer);
  // The range of the open database (the whole range when none is open).
  static ReleveRange newReleveRange();
  // Whether new relevés `first` to `last` fit that range; otherwise the
  // alert that names both and false.
  static bool newRelevesFit(long first, long last);

private:
  WorkArea* m_hab = nullptr;
  WorkArea* m_abu = nullptr;
  WorkArea* m_rem = nullptr;
  bool m_locked = false;
  bool m_logOpened = false;
};
