#pragma once
// TCOMPARE: duplicate hunting, comparing every relevé of the open database with every relevé of a chosen one by species composition.

#include <array>
#include <string>
#include <vector>

#include "foundation/tables/db_entry.h"
#include "foundation/dictionary/tcover.h"

class Meter;
class WorkArea;

class TCOMPARE
{
public:
  // New: `aDatabase` is the database to compare with; the open database is
  // the first of GLOBAL's open databases. `scales` must outlive the object.
  TCOMPARE(const DbEntry& aDatabase, const CoverScaleList& scales);
  ~TCOMPARE();
  TCOMPARE(const TCOMPARE&) = delete;
  TCOMPARE& operator=(const TCOMPARE&) = delete;

  // Creates and opens the results table and shows the dialog (compareView);
  // alerts and false when the table cannot be opened.
  bool Dialog();
  // Creates the results table anew and opens it exclusive as "index".
  bool openResults();
  // The run over every pair; `oMeter` counts comparisons and its cancel flag
  // is Stop. False when the chosen database cannot be opened.
  bool Calculate(Meter* oMeter);
  // Puts one comparison in the fifth slot of aIndex and sorts the slots.
  void Index(const std::string& cTargetKey, double similarity);
  // Writes the results as text; false when the file cannot be written.
  bool Save(const std::string& path);
  // The results rows as lines "RELEVE -> INDEX1 INDEX2 INDEX3 INDEX4 ".
  std::vector<std::string> resultLines();
  // The species lines of a relevé ("name\tcover code") of the open database,
  // or of the chosen one when `target` and it is another database.
  std::vector<std::string> LoadReleve(long releveNr, bool target);
  // The relevé numbers of a results cell (0-based row in the results' order,
  // column 0 the source): {source, target}; an empty target for column 0 or an empty cell.
  std::pair<std::string, std::string> cellReleves(long row, int column);
  void Close();

  static long Faculty(long n) { return n * (n - 1) / 2; }
  // target key + " (" + the similarity 5 wide with 3 decimals + ")".
  static std::string resultText(const std::string& key, double similarity);

  bool lDifferent = true;
  int nMethod = 1;
  std::string cFile;
  bool lYear = false;
  std::array<std::string, 5> aIndex;
  uint32_t nRecHab = 0;
  uint32_t nRecAbu = 0;
  bool lEnd = false;
  bool lLayers = false;
  DbEntry aDbase;
  std::string openName;  // the open database's name

private:
  struct Releve
  {
    long number;
    std::string scale;
    std::string year;
  };
  static std::vector<Releve> relevesOf(WorkArea& hab);
  bool openSecond();
  void closeSecond();
  void clearIndex();
  void startRow(WorkArea& results, long source);
  void storeRow(WorkArea& results);
  bool runOther(WorkArea& results, Meter* meter);
  bool runWithin(WorkArea& results, Meter* meter);
  bool qualifies(const Releve& source, const Releve& target) const;
  bool step(Meter* meter, long& done);
  bool beatsFourth(double similarity) const;
  void consider(long target, double similarity);

  TCOVER m_cover;
  bool m_secondOpen = false;
  double m_fourth = -1;  // the similarity in slot 4, -1 while it is empty
};

class CompareVector;
// The species vector of a relevé of the open database (abu) and of the
// chosen other database (_abu); an empty vector when the area is not open.
CompareVector GETSPECIESDATA(TCOVER& oCover, long releveNr, int method, bool layers);
CompareVector GETSPECIESDATA_(TCOVER& oCover, long releveNr, int method, bool layers);

// The results view of the dialog, installed by the GUI.
class CompareView
{
public:
  virtual ~CompareView() = default;
  virtual void show(TCOMPARE& compare) = 0;
};
// The installed view; none shows nothing.
CompareView* compareView();
void setCompareView(CompareView* view);
