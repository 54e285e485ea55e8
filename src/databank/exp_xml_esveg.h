#pragma once
// EXP_XML_ESVEG: the selected relevés as a vegetation-survey exchange file (ESVeg XML), and the text helpers of its elements.

#include <string>
#include <vector>

#include "databank/esveg_mapping.h"
#include "platform/table/dbf_file.h"
#include "platform/xbase/xb_value.h"

class Meter;

// The options of the export, as its dialog fills the option array.
struct EsvegOptions
{
  std::string folder;                 // slot 1
  std::string file = "qdexport.xml";  // slot 2
  std::string projectCode = "Vam001"; // slot 3, up to six characters
  bool validate = true;               // slot 5

  static EsvegOptions fromInfo(const std::vector<XbValue>& info);
  void toInfo(std::vector<XbValue>& info) const;
  // Slot 1 as a folder path followed by slot 2, trimmed.
  std::string outputPath() const;
};

// Writes the file (ISO-8859-1; characters outside it as character
// references), copies the schema ESVeg-2.4.xsd of the installation's ESVeg
// folder beside it and, when asked, validates it against that schema.
// `progress` gets the selection's rows as total for each of the three
// walks; a cancel leaves no file. Returns the path written, empty when none.
std::string EXP_XML_ESVEG(Meter& progress, const EsvegOptions& options, const std::vector<DbfField>& aCumHabFlds,
                          const std::vector<DbfField>& aCumAbuFlds, const EsvegMapping& mapping);

// "<name>value</name>" with the value trimmed and escaped; empty when the
// value is, or with `minusOneEmpty` when it is "-1"; `always` writes even an
// empty element. The value is program text.
std::string TAG(const std::string& name, const std::string& value, bool minusOneEmpty = false, bool always = false);
// A cover held within 0 to 100.
double PERCCOVER(double cover);
// The stratum code of a layer: 1 to 9 give "t1" ... "ml", others "".
std::string STRATUM(int layer);
// The aspect in degrees of an aspect text: a number as it reads, a compass
// point (N, NNE, ... NNW) as its bearing; -1 when empty or neither.
double EXPOSITION(const std::string& aspect);
