#pragma once
// The handheld project file as it is written: relevés, cover-scale data, lookup tables, species list and dictionary.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exchange/exp_xml_ce.h"
#include "platform/table/dbf_file.h"

class Meter;
class TCOVER;
class WorkArea;

class HandheldProjectWriter
{
public:
  // The text goes to `out` in the program's code page, lines ending in CR LF.
  HandheldProjectWriter(std::string& out, const XmlCeOptions& options);

  void writeHead();
  // The header table of the database whose relevés are written.
  void takeHeaderFields(const std::vector<DbfField>& table);
  // The current relevé of "hab" (with "abu" and "rem" open) and its species.
  void writeReleve(const std::string& database, long releveNr);
  // Everything after the relevés; false when cancelled during the species list.
  bool writeTail(Meter& progress);

  // The exported header fields in order, names in lower case, with the
  // coordinate fields the table lacks at the end.
  const std::vector<DbfField>& exportedFields() const { return m_exported; }

private:
  void line(const std::string& text);
  std::string headerValue(WorkArea& hab, size_t field, const std::string& name) const;
  std::string coordinateValue(WorkArea& hab, const char* own, const char* national, const char* kilometres) const;
  void writeSpecies(long releveNr, WorkArea& hab, WorkArea& abu);
  bool speciesKnown(int number) const;

  void writeCoverScaleData();
  void writeLookupTables();
  void writePopupLists();
  void writeEcologicalFields();
  bool writeSpeciesList(Meter& progress);
  void writeSpeciesRecord(WorkArea& list, int number);
  std::string ecologicalAttributes() const;
  void writeDictionary();
  void writeGenericRecords(const std::set<std::string>& described);
  // The header fields of the dictionary that have a popup list of their own, with that list.
  std::vector<std::pair<std::string, int>> popupFields() const;

  std::string& m_out;
  const XmlCeOptions& m_options;
  std::vector<DbfField> m_table;     // the header table's fields, names as stored
  std::vector<DbfField> m_exported;  // lower-case names, coordinate fields added
  std::set<int> m_writtenSpecies;
  bool m_ecoConnected = false;
};

namespace xml_ce {
// A text coded for the file: converted from the tables' code page when
// `oem`, "&", "<", ">" and both quotes as XML's entities, characters no XML
// document may hold dropped.
std::string coded(std::string_view text, bool oem = true);
// Whether a header field (lower-case name) stays out of the file.
bool leftOut(const std::string& lowerName);
// "yyyy/mm/dd" of a stored "yyyymmdd", blank parts filled in.
std::string dateText(const std::string& stored);
// A layer label without its last parenthesised part and a then trailing hyphen.
std::string layerDescription(const std::string& label);
// The genus and species parts of a native name.
std::pair<std::string, std::string> nativeParts(const std::string& nativeName);
// A number as its shortest text ("0.5", "12", "-3.25").
std::string shortNumber(double value);
} // namespace xml_ce

// The header-field records of the default dictionary's dbasedic.dbf, one a
// line; `described` gets the field names they describe (as written).
std::string CETEMPLATE(std::set<std::string>* described = nullptr);
