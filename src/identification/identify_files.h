#pragma once
// The files exchanged with the classification programs: command files written, result files read, reference-system lists.

#include <optional>
#include <string>
#include <vector>

namespace identify_files {

// Lines of the command files end in CR LF, as the programs expect.
constexpr const char* kEol = "\r\n";

// The ASSOCIA generations: the command file differs between them.
enum class AssociaVersion { Before2005 = 2004, Of2005 = 2005, From2006 = 2006 };

// What goes into ASSOCIA's command file "associa.dat". Paths are the ones
// the program sees (the work folder with its trailing separator).
struct AssociaCommand
{
  AssociaVersion version = AssociaVersion::From2006;
  std::string identFolder;  // the reference systems' folder, trailing separator
  std::string workFolder;
  std::string system;
  bool ignoreAbsent = true;
  bool diagnostic = false;  // "Save" and the diagnostic report are both on
  bool newSystemTable = false;
  double presenceWeight = 1;
  double extraWeight = 0;
  double power = 0.6;
  int maxDifference = 20;
  int alternatives = 10;
};
std::string associaCommandFile(const AssociaCommand& command);

// What goes into SynDiaT's command file "syndiat.cmd".
struct SyndiatCommand
{
  std::string workFolder;
  std::string system;
  std::string options;  // empty: no options line
  bool batch = true;
};
std::string syndiatCommandFile(const SyndiatCommand& command);

// A name written into a command file line: empty when it may go there, else
// the message that refuses it (a control character or "=" would change what
// the program reads).
std::string refusedName(const std::string& name, const std::string& what);

// One alternative of an ASSOCIA result: the syntaxon and its four values
// (the method's value, normalised likelihood, incompleteness, weird species).
struct AssociaAlternative
{
  std::string code;
  double values[4] = {0, 0, 0, 0};
};
struct AssociaReleve
{
  long releveNr = 0;
  std::vector<AssociaAlternative> alternatives;
};
// The lines of a 15-line block that hold the value of each method (1 to 5).
int associaMethodLine(int method);
// Reads "typall.out" for method 3: one block of 15 lines per relevé, every
// line read without its first character. Only whole blocks are read; a block
// whose relevé number does not read is skipped.
std::vector<AssociaReleve> readAssociaResults(const std::string& text, int alternatives);

// One syntaxon of a SynDiaT result.
struct SyndiatRow
{
  std::string code;
  double diagnostic = 0;
  double saturation = 0;
  double similarity = 0;
  std::string name;
};
struct SyndiatReleve
{
  long releveNr = 0;
  std::vector<SyndiatRow> rows;
};
// Reads "qdexport.sdr": column ranges from the header lines, then a relevé
// line ("[" and the number in characters 2 to 9) followed by its syntaxa.
// With the reference system "KORMATEN" codes are put in capitals and "-R",
// "-D" become "RG", "DG".
std::vector<SyndiatReleve> readSyndiatResults(const std::string& text, const std::string& system);

// The value of the first "USERPATH" line of the folder's "opname2.ini" with a
// trailing separator; empty without such a file or line.
std::string USERPATH(const std::string& programFolder);
// The files of `folder` with extension `extension` ("sys"): names without
// extension, first letter in capitals, sorted, without duplicates.
std::vector<std::string> referenceSystems(const std::vector<std::string>& folders, const std::string& extension);

// The whole file (found without regard to case); false when it cannot be read.
bool readFile(const std::string& path, std::string& text);

} // namespace identify_files
