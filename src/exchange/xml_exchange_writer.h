#pragma once
// The XML exchange file as it is written: relevés, lookup tables and template, line by line.

#include <array>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "exchange/exp_xml.h"
#include "foundation/dictionary/dictionary_types.h"
#include "platform/codepage/text_encoding.h"

class WorkArea;
class TCOVER;
struct SelectedReleve;

// Which fields of a table the dictionary predefines ("true"/"false" of udf_record).
std::vector<bool> predefinedFields(const std::vector<DbfField>& table, const DictGroup& dictionary, size_t core,
                                   bool header);

class XmlExchangeWriter
{
public:
  XmlExchangeWriter(std::ostream& out, const XmlExportOptions& options, const std::vector<DbfField>& cumHab,
                    const std::vector<DbfField>& cumAbu);

  void writeHead();
  // The database of the next rows was opened: its structures and dictionary.
  void databaseOpened();
  // Writes the relevé of a selection row, when it is there and wanted.
  void writeReleve(const SelectedReleve& row);
  void writeTail();
  // False when the declared character set is one the system does not know.
  bool encodingKnown() const { return m_encoder.known(); }

private:
  void line(int depth, const std::string& text);
  void writeHeader(WorkArea& hab);
  std::string standardValue(WorkArea& hab, size_t field) const;
  void writeSpecies(long releveNr, WorkArea& hab, WorkArea& abu);
  void writeSpeciesRecord(WorkArea& abu, TCOVER& cover);
  void writeUdf(int depth, WorkArea& area, const std::vector<DbfField>& cumulative, size_t core,
                const std::vector<bool>& predefined, bool header);
  void collect(int list, const std::string& value);
  int dictionaryList(const std::string& fieldName) const;

  void writeCoverScales();
  void writeReferences();
  void writePopupLists();
  void writeSpeciesList();
  void writeSpeciesRecordOf(int number);

  std::ostream& m_out;
  const XmlExportOptions& m_options;
  // The file holds the bytes of the encoding it declares.
  codepage::TextEncoder m_encoder;
  const std::vector<DbfField>& m_cumHab;
  const std::vector<DbfField>& m_cumAbu;

  // The open database: its dictionary and which of its fields are predefined.
  DictGroup m_dictHab;
  DictGroup m_dictAbu;
  std::vector<bool> m_predefinedHab;
  std::vector<bool> m_predefinedAbu;

  // Collected while the relevés are written, each in order of first use.
  std::array<std::vector<std::string>, 50> m_usedPopups;
  std::vector<std::string> m_usedReferences;
  std::set<int> m_usedSpecies;
  std::vector<std::string> m_nameOnly;
  std::vector<std::string> m_usedPercentages;
};

namespace xml_exchange {
// A value as the exchange file writes it: numbers with the decimals of their
// field, dates as dd/mm/yyyy, logical values as ".T." and ".F."; a blank
// number or date is empty, which the reader leaves blank.
std::string valueText(const WorkArea& area, const DbfField& field);
bool isEmptyValue(const WorkArea& area, const DbfField& field);
void addOnce(std::vector<std::string>& list, const std::string& value);
// The text with every run of blanks reduced to one.
std::string reduceBlanks(const std::string& text);
// The package's user name (the login, else the installation's owner), the
// program's version text and the default dictionary's name ("default" when none).
std::string packageUser();
std::string versionText();
std::string dictionaryName();
}
