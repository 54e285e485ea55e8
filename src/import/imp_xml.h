#pragma once
// IMP_XML and TXmlParser: the reader of the standard XML exchange file into the open database.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/table/dbf_file.h"
#include "platform/table/table_status.h"
#include "platform/codepage/codepage.h"

class ImportSession;
class TCOVER;
class WorkArea;

// The import dialog's offer and the user's choice. The dictionary name
// "Default dictionary" stands for the default one.
struct XmlImportChoice
{
  std::string fileSpeciesList;             // as the file names them (shown read-only)
  std::string fileDictionary;
  std::string speciesList;                 // chosen, or a new name typed
  std::string dictionary;
  std::vector<std::string> speciesLists;   // the available lists
  std::vector<std::string> dictionaries;   // "Default dictionary", then the dictionary folders
  bool updateSpeciesList = false;
  bool updatePopupLists = false;
  bool importReleveData = true;
};

// One row of the taxon mapping: a species of the file and what becomes of it.
struct SpeciesMappingRow
{
  long fileNr = 0;
  codepage::OemText fileName;  // as the file names it
  codepage::OemText listName;  // the matching species of the list, or empty
  long listNr = 0;         // 0: none
  std::string action;      // "replace", "ignore" or "new"
};

// A species_record of the file: its values from position 1 on (position 0 is
// the number here, empty), and the name of the species of the list it matched.
struct XmlSpeciesRecord
{
  long fileNr = 0;
  std::string name;
  std::vector<std::string> values;
  std::string listName;
};

// What a species number of the file becomes here.
struct XmlSpeciesEntry
{
  std::optional<long> here;
  std::string nameNotFound;  // "" when found
};

namespace imp_xml {
constexpr const char* kDefaultDictionary = "Default dictionary";
// A field definition from an outside file: a plain name of at most ten
// characters and a known type of sane length; memo fields only with `memo`.
bool plainField(const DbfField& field, bool memo = false);
// The import dialog: edits the choice, running acceptChoice on Import; false
// on Cancel. Without one installed acceptChoice runs on the choice as offered.
std::function<bool(XmlImportChoice&)>& importDialog();
// The checks of the dialog's Import button, questions included; false keeps
// the dialog open. On success the chosen names are right-trimmed.
bool acceptChoice(XmlImportChoice& choice);
// The taxon mapping dialog: the rows sorted by file name; "new" is offered
// when `allowNew`; false on Cancel. Without one installed every row keeps
// the action the search gave it.
std::function<bool(std::vector<SpeciesMappingRow>&, const std::string& listAlias, bool allowNew)>& mappingDialog();
// The rows as the mapping dialog saves them: a header line, then one line a
// row, cells separated by TAB and lines by CR LF.
std::string mappingSheet(const std::vector<SpeciesMappingRow>& rows);
} // namespace imp_xml

class TXmlParser
{
public:
  // The whole import of one file; false when it was refused (the user was told).
  bool Read(const std::string& file);
  void Close() { m_lines.clear(); }

  // The attribute values of a line, with `pairs` as {name, value}, decoded.
  static std::vector<std::pair<std::string, std::string>> GetAttrData(const std::string& line);
  static std::string GetElemData(const std::string& line);
  std::string TranslateValue(const std::string& field, const std::string& value) const;

  std::string cDictionary;   // the file's, then the chosen one; empty for the default dictionary
  std::string cSpeciesList;  // the file's, then the chosen one
  std::map<long, XmlSpeciesEntry> aSpeciesList;           // by number in the file
  std::vector<XmlSpeciesRecord> aSpeciesNotFound;         // every species_record of the file
  // Lookup table (lower-case name, "coverscale" for the scales) -> code in the file -> code here.
  std::map<std::string, std::map<std::string, std::string>> aLookupTables;
  long nReleve_nr = 0;       // the relevé being read; 0 while its records are skipped
  bool lReLoad = false;      // a popup list or cover scale was added
  bool lUpdateSpeciesList = false;
  bool lUpdatePopupLists = false;
  bool lImportReleveData = true;
  bool lCancel = false;

private:
  bool load(const std::string& file);
  bool IsQdXMLDoc();
  bool Dialog();
  std::vector<DbfField> Scan4Fields(int table, std::string& refusal) const;
  bool checkFields(std::vector<DbfField> (&added)[2]) const;
  bool extendTables(const std::vector<DbfField> (&added)[2]);
  // Steps that set up the chosen species list and dictionary (imp_xml_dictionary.cpp).
  bool checkTemplate() const;
  bool useSpeciesList();
  void useDictionary();
  void FillDictionary(const std::string& folder);
  bool SaveAttributes();
  std::string dictionaryFolder() const;
  // The lookup tables from the line after <Lookup_tables> (imp_xml_lookup.cpp).
  void ReadLookupTables(size_t from, const std::string& folder);
  size_t ReadCoverList(size_t from, const std::string& folder);
  size_t ReadOtherLists(size_t at, const std::string& folder);
  // The table of the popup list of a header field (lower-case name), "" when there is none.
  std::string popupTable(const std::string& name, const std::string& folder) const;
  // The species of the file (imp_xml_species.cpp).
  size_t ReadSpecList(size_t from);
  std::optional<long> CheckSpecies(const std::vector<std::string>& values, std::string& listName,
                                   std::string& nameNotFound, bool logMissing = true) const;
  void ReplaceSpecies();
  long NewSpeciesNr(const std::vector<std::string>& values);
  std::string uniqueLetterCode(std::string code);
  bool ReadPlotData(ImportSession& session);
  // The provenance values of a <Plot line, kept for the relevé's header.
  void ReadMetaData(const std::string& line);
  void recordProvenance() const;
  void ReadHeaderData(size_t& at);
  void ReadSpeciesData(size_t& at);
  // Stores a value of the file by the field's type, text through TranslateValue; false when the table refused it.
  TableStatus storeValue(WorkArea& area, int field, const std::string& value, const std::string& name) const;
  // Logs a refused value under the relevé number: `errorText`, the field's
  // name in capitals and why (a number too wide names its value).
  void logRefused(const TableStatus& status, const char* errorText, const std::string& name) const;
  // Stores a udf_record line's value into its field of `area` when the types
  // agree; a failure is logged with `errorText` followed by the field's name.
  void storeUdf(WorkArea& area, const std::string& line, const char* errorText) const;
  size_t find(const std::string& text, size_t from = 0) const;

  std::vector<std::string> m_lines;  // without leading TABs and line ends
  std::vector<std::string> m_meta;
  std::set<std::string> m_letterCodes;  // of the species list, read when the first species is added
  bool m_letterCodesRead = false;
  bool m_lastSpeciesWritten = false;
  TCOVER* m_cover = nullptr;
};

// The Import menu's "Standard Quadrell XML file".
void IMP_XML();
