#pragma once
// EXPORT: the front end of every export of selected relevés (scan of the selected databases, dispatch by export number).

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "databank/esveg_mapping.h"
#include "foundation/tables/db_entry.h"
#include "foundation/tables/db_status.h"
#include "foundation/dictionary/dictionary_types.h"
#include "analysis/chart_step.h"
#include "platform/table/dbf_file.h"
#include "platform/xbase/xb_value.h"
#include "releves/layer_combination.h"

class Meter;

// One selected database as the scan found it.
struct SelectedDbf
{
  std::string name;    // upper case
  std::string area;    // area letter
  std::string folder;  // the database folder path
};

class EXPORT
{
public:
  EXPORT();

  // The whole run of export `mode`: checks the selection, scans, calls the
  // export's method and restores the program's state. Returns the object.
  EXPORT& New(int mode);
  // Fills aSelDbfs, aCumHabFlds, aCumAbuFlds and aComHabFlds from the databases of the selection.
  void Scan(Meter& meter);
  // Adds the pseudo header fields of the field pickers; `chart` for the header-data chart.
  void ComHabFlds(bool chart = false);

  // The option array of the writer; slot 1 is the target folder padded to 255.
  std::vector<XbValue> aInfo;
  std::vector<SelectedDbf> aSelDbfs;
  std::vector<DbfField> aCumHabFlds;
  std::vector<DbfField> aCumAbuFlds;
  DictGroup aComHabFlds;
  LayerCombination aCombine;
  // The positions picked in the dialog's field lists: header fields (in
  // aComHabFlds) and ecological fields of the species list.
  std::vector<int> aHabPicks;
  std::vector<int> aEcoPicks;
  int nMode = 0;
  std::vector<std::string> aEncoding;
  // The mapping of the vegetation-survey export as its dialog leaves it.
  EsvegMapping aEsvegMapping;
  // Set by the export's method: whether its dialog ended with the export (not with Cancel).
  bool lExported = false;
  // The chart the last run of a charting export (17) asks to show; nothing when it drew none.
  std::optional<AnalysisChart> aChart;

private:
  bool selectionEmpty() const;
  void scanDatabase(const DbEntry& entry);
  void growCumulative(const std::vector<DbfField>& header, const std::vector<DbfField>& species);
  void growCommon(const std::vector<DbfField>& header);
  void runMethod();
  // Reopens the database that was open before, its browse back on the
  // relevé, filter and sort it had.
  void reopenBefore(const std::vector<DbEntry>& openBefore, const DbStatus& browseBefore);
  // Reopens as above and writes the export folder.
  void finish(const std::vector<DbEntry>& openBefore, const DbStatus& browseBefore);
  // Tells in the message bar which files the export wrote into its target
  // folder since `since`, and for how many selected relevés.
  void reportWritten(std::filesystem::file_time_type since) const;
};

// Warns that the table will have too many columns: format position 2 with
// more than 252 selected relevés and picked ecological fields together. True when it warned.
bool CHECKMAXCOLS(int format, int ecoFields);

// The Export menu's command: runs export `mode` to its end.
void EXPORT_(int mode);

namespace export_front {
// The 21 character-set texts of the XML exports; element 15 is the default.
const std::vector<std::string>& encodings();
constexpr int kDefaultEncoding = 15;
// The character set the XML exports start with: the ini preference of the
// last one chosen, the default for none, the system's for an older value.
std::string storedEncoding();
// Keeps the chosen character set as that preference.
void storeEncoding(const std::string& characterSet);
// Export numbers whose scan grows the cumulative field lists.
bool growsCumulative(int mode);
// The label a field picker shows for an entry of aComHabFlds: its caption, else its field name.
std::string fieldLabel(const DictEntry& entry);
// The names of the files in `folder` written since `since`, sorted.
std::vector<std::string> filesWrittenSince(const std::string& folder, std::filesystem::file_time_type since);
// A text padded with blanks to `width` characters (the option slots' form).
std::string padded(const std::string& text, size_t width = 255);
} // namespace export_front
