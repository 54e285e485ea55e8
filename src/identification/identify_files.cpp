/*
 * Turns option structs into the command texts the two classification programs read, and turns the
 * text files they leave behind into relevés with their syntaxa. The builders and the two result
 * parsers work on strings alone; readFile, USERPATH and referenceSystems are what touch the disk.
 * A caller therefore loads an output file with readFile, hands the text to the parser of that
 * program, and stores the returned structs itself. Nothing is kept between calls, so the functions
 * can be called in any order.
 */
#include "identification/identify_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>

#include "foundation/text/text_functions.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace identify_files {

namespace {

// ASSOCIA's typall.out: 15 lines per relevé; the relevé number stands in
// characters 6 to 13 of the first line; alternatives are 16 characters wide:
// code in 1 to 9, value in 10 to 15.
constexpr size_t kBlockLines = 15;
// These offsets count from 0 in a line whose first character is already dropped: start 5 is the
// seventh character of the line in the file.
constexpr size_t kNumberStart = 5;
constexpr size_t kNumberWidth = 8;
constexpr size_t kEntryWidth = 16;
constexpr size_t kCodeWidth = 9;
constexpr size_t kValueStart = 9;
constexpr size_t kValueWidth = 6;
// The stored values are N 5.1.
constexpr double kLowest = -99;
constexpr double kHighest = 999;
// SynDiaT's code column is 7 characters wide whatever the header says.
constexpr int kSyndiatCodeWidth = 7;

// substr throws when the start lies beyond the end, so a line shorter than its layout reads as
// empty instead.
std::string part(const std::string& text, size_t start, size_t count)
{
  return start < text.size() ? text.substr(start, count) : std::string();
}

std::string numberLine(double value) { return xbase_text::numberText(value, 4); }

// Rounding comes before clamping, so the result cannot leave the bounds again: 1234.56 becomes
// 1234.6 and then 999. Both -99.0 and 999.0 just fill the five characters of the stored field.
double limited(double value) { return std::clamp(xbase_text::round(value, 1), kLowest, kHighest); }

// Columns are 1-based and inclusive: 10 to 16 takes 7 characters from offset 9. A range that was
// not announced, or has no end, gives an empty text.
struct Range
{
  int first = 0;
  int last = 0;
  std::string of(const std::string& line) const
  {
    if (first < 1 || last < first)
      return {};
    return part(line, static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
  }
};

// The bracket alone is not enough: without a number other than 0 behind it, the line counts as a
// header or syntaxon line.
bool isReleveLine(const std::string& line)
{
  return !line.empty() && line[0] == '[' && xbase_text::val(part(line, 1, 8)) != 0;
}

} // namespace

bool readFile(const std::string& path, std::string& text)
{
  std::ifstream in(paths::resolve(path), std::ios::binary);
  if (!in)
    return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  // An empty file still counts as read. Copying nothing sets the fail bit of the buffer, not of
  // the input stream, so the result is true with an empty text.
  return !in.bad();
}

std::string associaCommandFile(const AssociaCommand& c)
{
  // The lines carry no keys, so their order gives them their meaning; a line added or left out
  // shifts those after it.
  std::string out;
  const auto line = [&out](const std::string& text) { out += text + kEol; };
  if (c.version >= AssociaVersion::Of2005) {
    // Absent species that are not ignored give "u" and the report gives "d", so both together
    // write "*ud". Without flags the line is left out altogether, not written empty.
    const std::string flags = std::string(c.ignoreAbsent ? "" : "u") + (c.diagnostic ? "d" : "");
    if (!flags.empty())
      line("*" + flags);
  }
  line(c.identFolder + c.system + ".sys");
  if (c.version == AssociaVersion::Of2005) {
    line(c.workFolder + "dummy.txt");
    line(c.identFolder + c.system + ".syn");
  }
  line("");
  line(c.workFolder + "qdexport.cc!");
  // The digit is the reverse of the flag: a new system table writes 0, an existing one 1.
  line(c.newSystemTable ? "0" : "1");
  line(numberLine(c.presenceWeight));
  line(numberLine(c.extraWeight));
  line(numberLine(c.power));
  line(numberLine(c.maxDifference));
  line(numberLine(c.alternatives));
  return out;
}

std::string syndiatCommandFile(const SyndiatCommand& c)
{
  std::string out;
  const auto line = [&out](const std::string& text) { out += text + kEol; };
  line("InFileType = cnd");
  line("InFileName = " + c.workFolder + "qdexport.cc!");
  line("Syntaxa = " + c.system);
  line("ResFileName = " + c.workFolder + "qdexport.sdr");
  if (!c.options.empty())
    line("Options = " + c.options);
  line(std::string("AutoRun = ") + (c.batch ? "Batch" : "Interactive"));
  return out;
}

std::string refusedName(const std::string& name, const std::string& what)
{
  // Where char is signed, accented letters above 0x7f are negative; without the cast they would
  // pass for control characters and the name would be refused.
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
  if (control || name.find('=') != std::string::npos)
    return "The " + what + " '" + name + "' cannot be used: its name holds a control character or '='";
  return {};
}

// The answer is a 1-based line within the block, so method 3 gives 8, which is index 7 from the
// start of the block. An unknown method gives 0.
int associaMethodLine(int method)
{
  static const int kLines[] = {3, 6, 8, 13, 15};
  return method >= 1 && method <= 5 ? kLines[method - 1] : 0;
}

std::vector<AssociaReleve> readAssociaResults(const std::string& text, int alternatives)
{
  std::vector<std::string> lines = textLines(text);
  for (std::string& l : lines)
    l = part(l, 1, std::string::npos);
  std::vector<AssociaReleve> result;
  const size_t methodLine = static_cast<size_t>(associaMethodLine(3));
  // Blocks are found by counting alone, so a skipped block still takes its 15 lines. In the second
  // block (index 15) the method 3 values stand at indexes 22 to 25.
  for (size_t block = 0; block + kBlockLines <= lines.size(); block += kBlockLines) {
    AssociaReleve releve;
    releve.releveNr = static_cast<long>(xbase_text::val(part(lines[block], kNumberStart, kNumberWidth)));
    if (releve.releveNr <= 0)
      continue;
    const std::string& values = lines[block + methodLine - 1];
    for (int k = 0; k < alternatives; ++k) {
      // The third alternative (k = 2) starts at offset 32: its code takes 32 to 40 and its value
      // 41 to 46, at the same place in each of the four lines.
      const size_t at = static_cast<size_t>(k) * kEntryWidth;
      AssociaAlternative alternative;
      alternative.code = xbase_text::trim(part(values, at, kCodeWidth));
      // The first blank code ends the list, so fewer alternatives than asked for may come back. A
      // relevé with none is still returned, which lets the import clear its old results.
      if (alternative.code.empty())
        break;
      for (size_t v = 0; v < 4; ++v) {
        const std::string& source = lines[block + methodLine - 1 + v];
        alternative.values[v] = limited(xbase_text::val(part(source, at + kValueStart, kValueWidth)));
      }
      releve.alternatives.push_back(alternative);
    }
    result.push_back(std::move(releve));
  }
  return result;
}

// Works in two passes over one index: the first collects the column ranges up to the first relevé
// line, the second starts at that line and adds each syntaxon to the relevé last opened.
std::vector<SyndiatReleve> readSyndiatResults(const std::string& text, const std::string& system)
{
  const std::vector<std::string> lines = textLines(text);
  Range code, diagnostic, saturation, similarity, name;
  size_t at = 0;
  for (; at < lines.size() && !isReleveLine(lines[at]); ++at) {
    const std::string& line = lines[at];
    const std::string key = codepage::upper(part(line, 0, 3));
    const size_t equals = line.find('=');
    Range* range = key == "COD" ? &code : key == "VAL" ? &diagnostic : key == "SAT" ? &saturation
                 : key == "SIM" ? &similarity : key == "NAM" ? &name : nullptr;
    if (!range || equals == std::string::npos)
      continue;
    const std::string value = xbase_text::trim(line.substr(equals + 1));
    const size_t hyphen = value.find('-');
    // "10-15" gives first 10 and last 15. Without a hyphen last stays 0, and the column then reads
    // as empty.
    range->first = static_cast<int>(xbase_text::val(value));
    range->last = hyphen == std::string::npos ? 0 : static_cast<int>(xbase_text::val(value.substr(hyphen + 1)));
  }
  // The end given in the header is overwritten: a code column starting at 3 runs to 9. Without a
  // code header first is 0, so each code reads as empty and no rows are stored.
  code.last = code.first + kSyndiatCodeWidth - 1;
  const bool kormaten = codepage::upper(xbase_text::trim(system)) == "KORMATEN";
  std::vector<SyndiatReleve> result;
  for (; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    if (isReleveLine(line)) {
      result.push_back({static_cast<long>(xbase_text::val(part(line, 1, 8))), {}});
      continue;
    }
    SyndiatRow row;
    row.code = xbase_text::trim(code.of(line));
    if (row.code.empty() || result.empty())
      continue;
    if (kormaten) {
      // Capitals come first so that a small "-r" is replaced too: "12-ra" becomes "12-RA" and then
      // "12RGA".
      row.code = codepage::upper(row.code);
      row.code = xbase_text::replaceAll(xbase_text::replaceAll(row.code, "-R", "RG"), "-D", "DG");
    }
    row.diagnostic = xbase_text::val(xbase_text::trim(diagnostic.of(line)));
    row.saturation = xbase_text::val(xbase_text::trim(saturation.of(line)));
    row.similarity = xbase_text::val(xbase_text::trim(similarity.of(line)));
    row.name = xbase_text::trim(name.of(line));
    result.back().rows.push_back(std::move(row));
  }
  return result;
}

std::string USERPATH(const std::string& programFolder)
{
  std::string text;
  if (!readFile(paths::join(programFolder, "opname2.ini"), text))
    return {};
  for (const std::string& line : textLines(text)) {
    // The first line that holds the word anywhere decides; when its value is empty, later lines
    // are not tried.
    if (codepage::upper(line).find("USERPATH") == std::string::npos)
      continue;
    std::string value = line;
    const size_t key = codepage::upper(value).find("USERPATH");
    value.erase(key, 8);
    value = xbase_text::trim(xbase_text::replaceAll(value, "=", ""));
    if (value.empty())
      return {};
    // The added separator follows the style of the value: "UserPath = C:\data" gives "C:\data\",
    // while a path without a backslash gets "/".
    if (value.back() != '\\' && value.back() != '/')
      value += value.find('\\') != std::string::npos ? "\\" : "/";
    return value;
  }
  return {};
}

std::vector<std::string> referenceSystems(const std::vector<std::string>& folders, const std::string& extension)
{
  std::set<std::string> seen;
  std::vector<std::string> names;
  const std::string wanted = "." + codepage::lower(extension);
  for (const std::string& folder : folders) {
    std::error_code error;
    const std::string disk = paths::toDisk(folder.empty() ? std::string(".") : paths::fromDos(folder));
    // With the error code, a folder that is missing or cannot be opened adds no names instead of
    // throwing, and the next folder is still read.
    for (const auto& item : std::filesystem::directory_iterator(disk, error)) {
      if (!item.is_regular_file(error))
        continue;
      const std::string file = paths::fromDisk(item.path().filename().string());
      if (codepage::lower(paths::extension(file)) != wanted)
        continue;
      std::string stem = file.substr(0, file.size() - wanted.size());
      if (stem.empty())
        continue;
      stem = codepage::upper(stem.substr(0, 1)) + stem.substr(1);
      // Duplicates are judged without regard to case and across all folders, so the spelling met
      // first is the one listed.
      if (seen.insert(codepage::upper(stem)).second)
        names.push_back(stem);
    }
  }
  // A directory is read in no defined order, so the list needs this sort to look the same each
  // time.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return codepage::upper(a) < codepage::upper(b); });
  return names;
}

} // namespace identify_files
