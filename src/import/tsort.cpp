/*
 * Reads a tab-separated SORT table, finds its header and species rows and prepares their mapping
 * to fields, species, layers and cover codes. IMP_SORT drives the order: the constructor loads and
 * checks the lines, Scan sets the row and column positions, and Dialog loads the saved mappings,
 * builds the lists from those positions and starts the import once the installed dialog agrees.
 * The lines stay in memory as OEM text and are addressed by 1-based numbers; labels and species
 * names are converted to ANSI when taken from them. SaveMapping merges the choices into the
 * mapping file that LoadMapping reads.
 */
#include "import/tsort.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>

#include "foundation/settings/access.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/ui/name_checks.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/scanned_text.h"
#include "import/species_matcher.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "species/flora.h"

namespace {

// A line with this run of dashes ends the preamble of the file.
constexpr const char* kPreambleEnd = "----------";
// A row starting with this is the last header row; the species begin on the next line.
constexpr const char* kSpeciesStart = "Artname";
// The dBASE limit for a field name.
constexpr size_t kMaxFieldName = 10;
// Non-empty lines after the first three looked at for a table row.
constexpr int kLinesChecked = 10;

bool startsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// A scale value that does not hold a string gives empty text.
std::string scaleText(const CoverScaleValue& value)
{
  const auto* text = std::get_if<std::string>(&value);
  return text ? xbase_text::trim(*text) : std::string();
}

// Tests the characters, not the syntax: "2-3" and "3,5" pass, while an empty cell or a lone "-"
// fails for lack of a digit.
bool numericCell(const std::string& cell)
{
  return cell.find_first_not_of("0123456789-+.,") == std::string::npos &&
         cell.find_first_of("0123456789") != std::string::npos;
}

} // namespace

namespace tsort {

// The first member is the value kept in SortLayer. 0 imports without a layer, -1 leaves the rows
// out; SaveMapping stores -1 but not 0, which is the default for an unmapped code.
const std::vector<std::pair<int, std::string>> kLayerChoices = {
    {0, "0 - No layer"},      {1, "1 - Tree layer 1"},  {2, "2 - Tree layer 2"}, {3, "3 - Tree layer 3"},
    {4, "4 - Shrub layer 1"}, {5, "5 - Shrub layer 2"}, {6, "6 - Herb layer"},   {7, "7 - Juveniles"},
    {8, "8 - Seedlings"},     {9, "9 - Mos layer"},     {-1, "-1 - Exclude layer"}};

// Keeps empty cells, so positions match the columns: "a", two tabs and "b" give three cells. An
// empty line gives one empty cell, so the result has a front element.
std::vector<std::string> splitTabs(const std::string& line)
{
  std::vector<std::string> cells;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    cells.push_back(line.substr(start, tab - start));
  cells.push_back(line.substr(start));
  return cells;
}

// Returns a reference so that a dialog can be installed by assignment. The function object is
// created on first use, whichever code asks first.
std::function<bool(TSORT&)>& dialog()
{
  static std::function<bool(TSORT&)> d;
  return d;
}

std::function<long(const TSORT&)>& scanDialog()
{
  static std::function<long(const TSORT&)> d;
  return d;
}

long GETSPECIESNR(const std::string& name)
{
  std::string normal = name;
  // "ssp." must go before "sp.", which would otherwise turn it into "sspecies". The patterns are
  // lower case, so this comes before the conversion to capitals. "Carex sp." is looked up as
  // "CAREX SPECIES" and also as typed.
  for (const auto& [from, to] : {std::pair{"ssp.", "s."}, {"var.", "v."}, {"agg.", "ag."}, {"sp.", "species"}})
    normal = xbase_text::replaceAll(normal, from, to);
  SpeciesMatcher matcher;
  return matcher.findExact({codepage::upper(xbase_text::trim(normal)), codepage::upper(xbase_text::trim(name))});
}

} // namespace tsort

TSORT::TSORT(const std::string& file) : cFile(file)
{
  // The header is checked only when the file could be read.
  lCorrectFile = Open() && CorrectFile();
}

bool TSORT::Open()
{
  std::string error;
  // SORT writes its tables in the OEM page; the cells are kept in it, as the
  // tables hold text, also when the file came as UTF-8.
  m_open = scanned_text::readLines(cFile, m_lines, error, codepage::TextFileEncoding::Oem);
  for (std::string& line : m_lines)
    line = codepage::ansiToOem(line);
  nTotalLines = static_cast<long>(m_lines.size());
  return m_open;
}

// From here on cells returns nothing for a line number, while the lists built from the file
// remain.
void TSORT::Close()
{
  m_lines.clear();
  m_open = false;
}

// A line outside 1 to the number of lines gives no cells at all, so a caller that takes front()
// must stay inside that range.
std::vector<std::string> TSORT::cells(long line) const
{
  if (line < 1 || line > static_cast<long>(m_lines.size()))
    return {};
  return tsort::splitTabs(m_lines[static_cast<size_t>(line - 1)]);
}

// The third line must start with "SORT", and one of the next ten non-empty lines must contain a
// tab. Blank lines do not use up the ten.
bool TSORT::CorrectFile()
{
  if (m_lines.size() < 3 || !startsWith(m_lines[2], "SORT"))
    return false;
  int seen = 0;
  for (size_t i = 3; i < m_lines.size() && seen < kLinesChecked; ++i) {
    if (xbase_text::trim(m_lines[i]).empty())
      continue;
    ++seen;
    if (tsort::splitTabs(m_lines[i]).size() > 1)
      return true;
  }
  return false;
}

// Sets the positions the loading methods depend on, so it must succeed before Dialog runs.
bool TSORT::Scan()
{
  m_dashLine = 0;
  for (size_t i = 0; i < m_lines.size() && m_dashLine == 0; ++i)
    if (m_lines[i].find(kPreambleEnd) != std::string::npos)
      m_dashLine = static_cast<long>(i) + 1;
  if (m_dashLine == 0) {
    ui().stop("Sorry, this is not a proper input file!");
    return false;
  }
  nStartLineSpecies = 0;
  nReleves = 0;
  nStartColReleves = 0;
  for (long line = m_dashLine + 1; line <= nTotalLines; ++line) {
    const std::vector<std::string> row = cells(line);
    if (xbase_text::trim(m_lines[static_cast<size_t>(line - 1)]).empty())
      continue;
    // The first non-empty row after the dashes fixes the first releve column. With cells "Nr", "",
    // "12", "14" the first filled cell after the label is column 3, and 4 - 3 + 1 gives 2 releves.
    if (nStartColReleves == 0) {
      for (size_t c = 1; c < row.size() && nStartColReleves == 0; ++c)
        if (!xbase_text::trim(row[c]).empty())
          nStartColReleves = static_cast<long>(c) + 1;
      // A row with nothing but a label falls back to column 2.
      if (nStartColReleves == 0)
        nStartColReleves = 2;
      nReleves = static_cast<long>(row.size()) - nStartColReleves + 1;
    }
    if (startsWith(m_lines[static_cast<size_t>(line - 1)], kSpeciesStart)) {
      nStartLineSpecies = line + 1;
      nHeaderEnd = line;
      // The earlier row may have had fewer cells than this one, so the larger count is kept.
      nReleves = std::max(nReleves, static_cast<long>(row.size()) - nStartColReleves + 1);
      break;
    }
  }
  if (nStartColReleves == 0) {
    ui().stop("Sorry, this is not a proper input file!");
    return false;
  }
  if (nStartLineSpecies == 0) {
    // Reached when no "Artname" row was found: the installed dialog is asked, or else the list
    // picker, where cancelling gives 0.
    const long chosen = tsort::scanDialog() ? tsort::scanDialog()(*this) : [this] {
      const auto rows = rowsAfterPreamble();
      std::vector<std::string> items;
      for (const auto& [line, text] : rows)
        items.push_back(std::to_string(line) + "  " + text);
      const int at = ui().chooseFromList(items, "=> Select the row with the first species", "OK");
      return at < 0 ? 0L : rows[static_cast<size_t>(at)].first;
    }();
    // Catches the 0 of a cancelled choice as well as a line inside the preamble.
    if (chosen <= m_dashLine)
      return false;
    nStartLineSpecies = chosen;
    // Without an "Artname" row the header runs right up to the first species row. LoadFields stops
    // before nHeaderEnd, so neither that species row nor an "Artname" row becomes a field.
    nHeaderEnd = chosen;
  }
  return true;
}

// Splits at the first caret: "Abies alba ^t1" gives "Abies alba" and "t1". Without a caret the
// whole cell is the name and the code is empty.
std::pair<std::string, std::string> TSORT::SpeciesAttributes(const std::string& firstCell)
{
  const size_t caret = firstCell.find('^');
  return {xbase_text::trimRight(firstCell.substr(0, caret)),
          caret == std::string::npos ? std::string() : xbase_text::trim(firstCell.substr(caret + 1))};
}

std::vector<std::pair<long, std::string>> TSORT::rowsAfterPreamble() const
{
  std::vector<std::pair<long, std::string>> rows;
  // Before Scan has found the dashes m_dashLine is 0, and the list stays empty.
  for (long line = m_dashLine + 1; m_dashLine > 0 && line <= nTotalLines; ++line)
    if (!xbase_text::trim(m_lines[static_cast<size_t>(line - 1)]).empty())
      rows.emplace_back(line, codepage::oemToAnsi(cells(line).front()));
  return rows;
}

// Derives type and size of a field from the cells of its row. "12", "3,5" and "10.25" give a
// numeric field of length 5 with 2 decimals; one cell such as "abc" makes it a text field without
// decimals. The target comes from hFields, so the mappings must be loaded first.
void TSORT::LoadFields()
{
  aFields.clear();
  for (long line = m_dashLine + 1; line < nHeaderEnd; ++line) {
    const std::vector<std::string> row = cells(line);
    const std::string label = xbase_text::trim(codepage::oemToAnsi(row.front()));
    if (label.empty())
      continue;
    SortField field{label, hFields.count(label) ? hFields[label] : std::string(), 'N', 0, 0};
    bool any = false;
    for (size_t c = static_cast<size_t>(nStartColReleves - 1); c < row.size(); ++c) {
      const std::string cell = xbase_text::trim(row[c]);
      if (cell.empty())
        continue;
      any = true;
      field.length = std::max(field.length, static_cast<int>(cell.size()));
      if (!numericCell(cell))
        field.type = 'C';
      // A comma counts as a decimal point. The replacement keeps the length, so the position also
      // holds for the original cell.
      const size_t point = xbase_text::replaceAll(cell, ",", ".").find('.');
      if (point != std::string::npos)
        field.decimals = std::max(field.decimals, static_cast<int>(cell.size() - point - 1));
    }
    // A row without filled cells becomes a text field of length 0.
    if (!any || field.type == 'C')
      field.type = 'C', field.decimals = 0;
    aFields.push_back(field);
  }
}

void TSORT::LoadSpecies(Meter* meter)
{
  // The set merges a species that occurs in several layers into one entry and sorts the names.
  std::set<std::string> names;
  aLayers.clear();
  aCover.clear();
  if (meter)
    meter->setTotal(nTotalLines - nStartLineSpecies + 1);
  for (long line = nStartLineSpecies; line <= nTotalLines; ++line) {
    if (meter)
      meter->set(line - nStartLineSpecies + 1);
    const std::vector<std::string> row = cells(line);
    const std::string first = codepage::oemToAnsi(row.front());
    if (xbase_text::trim(first).empty())
      continue;
    const auto [name, code] = SpeciesAttributes(first);
    names.insert(name);
    if (!code.empty() && std::none_of(aLayers.begin(), aLayers.end(), [&](const SortLayer& l) { return l.code == code; }))
      aLayers.push_back({code, hLayers.count(code) ? hLayers[code] : 0});
    for (size_t c = static_cast<size_t>(nStartColReleves - 1); c < row.size(); ++c) {
      const std::string value = xbase_text::trim(row[c]);
      // A "." marks absence and needs no cover code. Other values are listed once, in order of
      // first appearance.
      if (!value.empty() && value != "." &&
          std::none_of(aCover.begin(), aCover.end(), [&](const SortCover& v) { return v.value == value; }))
        aCover.push_back({value, {}});
    }
  }
  aSpecies.clear();
  // Looked up once per distinct name, after the rows are read. An exact match in the species list
  // wins; a saved mapping is used only when there is none.
  for (const std::string& name : names) {
    SortSpecies species{name, tsort::GETSPECIESNR(name), {}};
    if (species.number == 0 && hSpecies.count(name))
      species = {name, hSpecies[name].first, hSpecies[name].second};
    aSpecies.push_back(species);
  }
  const auto offered = scales();
  // Needs aCover filled, as it sets the targets of the values collected above.
  if (!offered.empty())
    SetCover(offered.front().first);
  lLoaded = true;
}

std::vector<std::pair<std::string, std::string>> TSORT::scales()
{
  std::vector<std::pair<std::string, std::string>> list;
  // Without global settings the list is empty, and LoadSpecies then leaves the cover targets
  // blank.
  if (const GLOBAL* g = OGLOBAL())
    for (const CoverScaleRow& row : g->aCoverScales)
      if (row.size() > 1 && scaleText(row[0]) != "98" && scaleText(row[0]) != "99")
        list.emplace_back(scaleText(row[0]), scaleText(row[1]));
  return list;
}

// Recomputes the target of every cover value, so a choice made under another scale is replaced.
void TSORT::SetCover(const std::string& scaleCode)
{
  cScale = scaleCode;
  static const CoverScaleList kNone;
  const GLOBAL* g = OGLOBAL();
  TCOVER scale(g ? g->aCoverScales : kNone);
  scale.Set(scaleCode);
  for (SortCover& cover : aCover) {
    const auto& codes = scale.aCode();
    const bool known = std::any_of(codes.begin(), codes.end(),
                                   [&](const std::string& c) { return xbase_text::trim(c) == cover.value; });
    // On the percentage scale a number is its own percentage.
    cover.target = known || (scale.lPerc() && numericCell(cover.value)) ? cover.value : std::string();
  }
}

// Names are compared trimmed and in capitals. "2nd" is refused for its first character and
// "PH-H2O" for the "-".
std::string TSORT::CorrectFieldName(size_t row, const std::string& typed) const
{
  const std::string name = codepage::upper(xbase_text::trim(typed));
  if (name.empty())
    return {};
  // This name skips the character and length checks but must still be unused by other rows.
  if (name == "RELEVE_NR") {
    ui().info("Please note that the releve numbers must be unique");
  } else {
    if (std::isdigit(static_cast<unsigned char>(name[0])))
      return "First character can not be numeric";
    // The cast matters: isalnum is undefined for a negative char, which accented letters can be.
    for (const char c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
        return std::string("Illegal character in field ('") + c + "')";
    if (name.size() > kMaxFieldName || !CHKFIELD(name))
      return "Field name too long";
  }
  for (size_t i = 0; i < aFields.size(); ++i)
    if (i != row && codepage::upper(xbase_text::trim(aFields[i].target)) == name)
      return "Field name already in use";
  return {};
}

std::string TSORT::mappingFile()
{
  const ACCESS* access = OACCESS();
  if (!access || access->cLocQdDir.empty())
    return {};
  return paths::withSlash(paths::fromDos(access->cLocQdDir)) + "SortToQdMapping.txt";
}

// Adds to the maps and leaves them as they are when the file is missing or unreadable. Lines
// without " = " are skipped.
void TSORT::LoadMapping()
{
  std::vector<std::string> lines;
  std::string error;
  if (mappingFile().empty() || !paths::isFile(mappingFile()) || !scanned_text::readLines(mappingFile(), lines, error))
    return;
  std::string section;
  for (const std::string& raw : lines) {
    const std::string line = xbase_text::trim(raw);
    // Only a whole line is a comment: a ";" inside a name belongs to it.
    if (line.empty() || line[0] == ';')
      continue;
    if (line[0] == '[') {
      section = codepage::upper(line);
      continue;
    }
    // Splits at the last separator, so a name that contains " = " stays whole: "A = B = 6" has the
    // key "A = B".
    const size_t equals = line.rfind(" = ");
    if (equals == std::string::npos)
      continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 3);
    if (section == "[FIELDS]") {
      hFields[key] = xbase_text::trim(value);
    } else if (section == "[SPECIES]") {
      // "123; Abies alba" gives number 123 and name "Abies alba".
      const size_t semi = value.find("; ");
      hSpecies[key] = {static_cast<long>(xbase_text::val(value)),
                       semi == std::string::npos ? std::string() : xbase_text::trim(value.substr(semi + 2))};
    } else if (section == "[LAYERS]") {
      hLayers[key] = static_cast<int>(xbase_text::val(value));
    }
  }
}

// Rewrites the whole file from the maps, so LoadMapping must have run before or the mappings of
// earlier imports are lost. Entries that do not occur in the present file are kept that way.
void TSORT::SaveMapping()
{
  for (const SortField& f : aFields)
    if (!xbase_text::trim(f.target).empty())
      hFields[f.label] = codepage::upper(xbase_text::trim(f.target));
  for (const SortSpecies& s : aSpecies)
    if (s.number > 0 && !s.userName.empty())
      hSpecies[s.name] = {s.number, s.userName};
  for (const SortLayer& l : aLayers)
    if (l.layer != 0)
      hLayers[l.code] = l.layer;
  std::string text = "[FIELDS]\r\n;SORT field = QD field\r\n";
  for (const auto& [label, field] : hFields)
    text += label + " = " + field + "\r\n";
  text += "[SPECIES]\r\n;SORT species name = QD species nr; QD species name\r\n";
  for (const auto& [name, species] : hSpecies)
    text += name + " = " + std::to_string(species.first) + "; " + species.second + "\r\n";
  text += "[LAYERS]\r\n;SORT vegetation layer = QD vegetation layer\r\n";
  for (const auto& [code, layer] : hLayers)
    text += code + " = " + std::to_string(layer) + "\r\n";
  const std::string path = mappingFile();
  // Without a local data folder the choices last only as long as this object.
  if (path.empty())
    return;
  std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the text, so a write error shows in the stream state tested next.
  out.close();
  // Written aside and renamed, so a failed write keeps the mappings of earlier imports.
  if (!out || std::rename((path + ".tmp").c_str(), path.c_str()) != 0)
    std::remove((path + ".tmp").c_str());
}

bool TSORT::Dialog()
{
  // The mappings come first, because LoadFields and LoadSpecies take their preset targets from
  // them.
  LoadMapping();
  LoadFields();
  ui().meter("Processing " + cFile, "", [&](Meter& meter) { LoadSpecies(&meter); });
  // Returns false when no dialog is installed or the user declines, and nothing is imported.
  if (!tsort::dialog() || !tsort::dialog()(*this))
    return false;
  return Import();
}

// Refuses to start when "hab" already has records. Once the header is accepted, closing the file,
// returning to the first record and resetting the browse also happen when Scan fails or the dialog
// is cancelled.
void IMP_SORT()
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (hab && hab->recCount() > 0) {
    ui().stop("Sorry, you can only import SORT data into an EMPTY database!");
    return;
  }
  const std::string file = GETFILE("SORT table file (*.tab) |*.tab|", "Select file to import");
  if (file.empty())
    return;
  TSORT sort(file);
  if (!sort.lCorrectFile) {
    ui().stop("Sorry, but this file lacks the proper header. Please check the manual for information");
    ui().stop("Sorry, this is not a proper input file!");
    return;
  }
  if (sort.Scan())
    sort.Dialog();
  sort.Close();
  // The area is asked for again, since the first pointer was taken before the import ran.
  if (WorkArea* h = Workspace::instance().area("hab"))
    h->goTop();
  if (BROWSE* browse = OBROWSE())
    browse->Reset();
}
