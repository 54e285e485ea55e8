#pragma once
// COPYRELEVES: one relevé as a readable data sheet (header, remarks, identification result, species, indicator values).

#include <string>
#include <vector>

class TINDICATOR;
class WorkArea;

// The results of an identification program for the relevés of one database,
// as the data sheet shows them.
class IdentificationResults
{
public:
  virtual ~IdentificationResults() = default;
  // True while the object's results table is open.
  virtual bool resultsOpen() const = 0;
  // 1 for the first program ("Associa"), 2 for the second ("Syndiat").
  virtual int program() const = 0;
  // The result text for the relevé current in "hab".
  virtual std::string releveText() = 0;
  // The second program's name of the relevé's result row `row` (1-based)
  // when that row's syntaxon is `code`; empty otherwise.
  virtual std::string syntaxonName(int /*row*/, const std::string& /*code*/) { return {}; }
};

class COPYRELEVES
{
public:
  // New: the defaults; lIndicVal is on when the species list has ecological columns.
  COPYRELEVES();

  // The sheet of the current record of "hab" of the open database; every line
  // ends with CR LF. With `recordedNames` species carry the name as recorded
  // instead of the valid name.
  std::string OneRel(bool recordedNames = false);

  bool lHeader = true;
  bool lRemarks = true;
  bool lIndicVal = false;
  bool lInclEmpty = true;
  bool lInclAsso = true;
  IdentificationResults* oAssocia = nullptr;  // nullptr stands for NIL
  bool lAssoWasOpen = false;

private:
  struct SpeciesLines
  {
    std::vector<std::string> lines;
    int extraWidth = 0;
  };
  void headerBlock(WorkArea& hab, std::string& text) const;
  void remarksBlock(std::string& text) const;
  // Without an object of its own, the sheet shows the results of the browse
  // when exactly one database is open (the browse's).
  static IdentificationResults* browseIdentification();
  static void identificationBlock(IdentificationResults* results, std::string& text);
  SpeciesLines speciesLines(WorkArea& hab, bool recordedNames, const TINDICATOR* indicator) const;
  void speciesBlock(const SpeciesLines& species, const TINDICATOR* indicator, std::string& text) const;
  // The sheet text of the header field of dictionary entry `entry`: the popup
  // description of a coded field (an empty code stays empty), a character
  // field through its picture, else the value as text; in ANSI.
  static std::string sheetValue(WorkArea& hab, int field, int list, const std::string& picture);
  static void indicatorBlock(const SpeciesLines& species, const TINDICATOR& indicator, std::string& text);
};

