#include "species/flora.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "foundation/tables/workspace.h"
#include "foundation/text/cdencode.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/get_file.h"
#include "foundation/ui/name_checks.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/dbf_value.h"
#include "platform/table/work_area.h"
#include "species/flora_dialogs.h"
#include "species/flora_shorten.h"
#include "species/list_folder_swap.h"
#include "species/species_list_import.h"
#include "species/species_list_table.h"

namespace fs = std::filesystem;

namespace {

using Say = std::function<void(const std::string&)>;

const char* const kTarget = "tar";

void tell(const Say& say, const std::string& text)
{
  if (say)
    say(text);
}

WorkArea& sourceArea() { return *Workspace::instance().area(kImportSource); }
WorkArea& targetArea() { return *Workspace::instance().area(kTarget); }

// The key of Str(Val(cValToChar(field)), 5, 0).
std::string numberKeyOf(double number)
{
  std::string key(5, ' ');
  dbfvalue::formatNumber(number, 5, 0, key.data());
  return key;
}

// Trimmed, with runs of blanks made one.
std::string collapsed(const std::string& text)
{
  std::string out;
  for (const std::string& word : xbase_text::splitWords(text))
    out += (out.empty() ? "" : " ") + word;
  return out;
}

std::string memoText(const WorkArea& area, const char* field)
{
  std::string text;
  return area.getMemo(field, text).isOk() ? text : std::string();
}

// The checks on the numbers: each must round to 1 .. 99999, the numbers the
// list's N 5 field holds. A refusal names the source row and its value.
bool numbersAccepted(const SpeciesListImport& c)
{
  WorkArea& sou = sourceArea();
  for (sou.goTop(); !sou.eof(); sou.skip()) {
    const double number = sourceNumber(sou, c.numberField);
    const char* refusal = nullptr;
    if (number >= kMaxSpeciesNr + 0.5)
      refusal = "Species number > 100.000 is not accepted!";
    else if (number <= -0.5)
      refusal = "Species number < 0 is not accepted!";
    else if (std::lround(number) == 0)
      refusal = "Species number = 0 is not accepted!";
    if (refusal) {
      ui().stop(std::string(refusal) + "\r\nRow " + std::to_string(sou.recno()) + ": " +
                xbase_text::trim(sourceText(sou, c.numberField)));
      return false;
    }
  }
  return true;
}

bool codesPresent(const SpeciesListImport& c)
{
  WorkArea& sou = sourceArea();
  for (sou.goTop(); !sou.eof(); sou.skip()) {
    if (xbase_text::trim(sourceText(sou, c.codeField)).empty()) {
      ui().stop("Empty species codes are not accepted!");
      return false;
    }
  }
  return true;
}

// The three uniqueness checks, each among the accepted rows when synonyms are included.
bool sourceChecked(const SpeciesListImport& c, const Say& say)
{
  std::function<bool(const WorkArea&)> accepted;
  if (c.synonyms)
    accepted = [&c](const WorkArea& a) { return sourceEmpty(a, c.synonymField); };
  tell(say, "Checking species names...");
  if (!ISUNIQUE(UniqueCheck::Names, [&c](const WorkArea& a) { return sourceText(a, c.nameField); }, accepted, say))
    return false;
  if (c.numbers) {
    tell(say, "Checking species numbers (1)...");
    if (!numbersAccepted(c) ||
        !ISUNIQUE(UniqueCheck::Numbers, [&c](const WorkArea& a) { return numberKeyOf(sourceNumber(a, c.numberField)); },
                  accepted, say))
      return false;
  }
  if (c.codes) {
    tell(say, "Checking species codes (2)...");
    if (!codesPresent(c) ||
        !ISUNIQUE(UniqueCheck::Codes,
                  [&c](const WorkArea& a) { return xbase_text::padRight(sourceText(a, c.codeField), 7); }, accepted,
                  say))
      return false;
  }
  return true;
}

} // namespace

bool FLORA::ImportDlg()
{
  if (!userIsManager("Only the manager is allowed to import a species list"))
    return false;
  const std::string file = paths::fromDos(GETFILE("All files (*.dbf) |*.dbf|", "Select import file"));
  if (file.empty() || !PROPERIMPFILE(file))
    return false;
  const std::string title = "Import species list " + codepage::lower(paths::replaceExtension(file, ""));
  bool imported = false;
  const bool ran = floraDialogs().importList(
      title, POPULATECOMBO(), [this, &imported](const SpeciesListImport& choice, Meter* meter, const Say& say) {
        if (!VALIDDBFNAME(choice.name, true) || !ValidList(choice.name) || !VALIDFIELDS(choice))
          return false;
        imported = Import(meter, say, choice);
        return true;
      });
  Workspace::instance().close(kImportSource);
  if (ran)
    ui().waitMessage("Finishing...", {}, [this](WaitMessage&) { Scan(); });
  return imported;
}

bool FLORA::Import(Meter* oMeter, const Say& oSay, const SpeciesListImport& c)
{
  if (!Workspace::instance().used(kImportSource) || !sourceChecked(c, oSay))
    return false;
  const std::string name = trimRight(c.name);
  const std::string folder = listFolder(name);
  const std::string staged = stagedFolderOf(folder);
  std::error_code ec;
  fs::remove_all(paths::toDisk(paths::withoutSlash(staged)), ec);
  TableStatus status;
  bool ok = createListTable(paths::withSlash(staged)) &&
            Workspace::instance().open(paths::join(staged, kSpeciesTable), kTarget, {false, false}, status);
  if (ok) {
    ok = CopySpecies(oMeter, oSay, c) && (c.genusIncluded || AddGenera(oSay));
    if (ok && !c.codes)
      CreateCode(oMeter, oSay, kTarget);
    ok = ok && (!c.synonyms || CompleteList(oSay)) && (!c.protect || ProtectList(oSay));
    ok = targetArea().close().isOk() && ok;
    Workspace::instance().close(kTarget);
  }
  if (oMeter)
    oMeter->set(0);
  tell(oSay, "");
  ok = ok && publishImportedList(staged, folder);
  if (!ok)
    fs::remove_all(paths::toDisk(paths::withoutSlash(staged)), ec);
  return ok;
}

// The complete list takes its name: the staged folder becomes the list's
// folder, or its files move into a folder of that name that holds no list.
bool FLORA::publishImportedList(const std::string& staged, const std::string& folder)
{
  const std::string from = paths::toDisk(paths::withoutSlash(staged));
  const std::string to = paths::toDisk(paths::withoutSlash(folder));
  std::error_code ec;
  if (!fs::exists(to, ec)) {
    fs::rename(from, to, ec);
    return !ec;
  }
  if (paths::isFile(paths::resolve(paths::join(folder, kSpeciesTable)))) {
    ui().alert("Name species list already in use");
    return false;
  }
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    fs::rename(entry.path(), fs::path(to) / entry.path().filename(), ec);
    if (ec)
      return false;
  }
  fs::remove(from, ec);
  return true;
}

bool FLORA::CopySpecies(Meter* oMeter, const Say& oSay, const SpeciesListImport& c)
{
  WorkArea& sou = sourceArea();
  WorkArea& tar = targetArea();
  tell(oSay, "Copying species...");
  if (oMeter)
    oMeter->setTotal(static_cast<long>(sou.recCount()));
  long counter = 0;
  for (sou.goTop(); !sou.eof(); sou.skip()) {
    if (oMeter)
      oMeter->set(static_cast<long>(sou.recno()));
    if (!tar.appendBlank().isOk())
      return false;
    const bool synonym = c.synonyms && !sourceEmpty(sou, c.synonymField);
    // Without numbers a synonym shares the number of the accepted row before it.
    const double number = c.numbers ? sourceNumber(sou, c.numberField) : synonym ? counter : ++counter;
    const std::string stored = collapsed(sourceText(sou, c.nameField));
    const std::string name = GetSpecName(codepage::oemToAnsi(stored), c.authorIncluded);
    bool ok = tar.putDouble("SPECIES_NR", number).isOk() && tar.putBool("SYNONYM", synonym).isOk() &&
              tar.putMemo("AUTHOR", stored).isOk() &&
              tar.putString("ABBREVIAT", codepage::ansiToOem(Shorten(name, kAbbreviatWidth))).isOk();
    if (!synonym)
      ok = ok && tar.putString("SHORTNAME", codepage::ansiToOem(Shorten(name, kShortNameWidth))).isOk();
    if (c.codes)
      ok = ok && tar.putString("LETTERCODE", sourceText(sou, c.codeField)).isOk();
    if (c.commonNames)
      ok = ok && tar.putString("NATIVENAME", xbase_text::trim(sourceText(sou, c.commonField))).isOk();
    if (!ok)
      return false;
  }
  return tar.commit().isOk();
}

bool FLORA::AddGenera(const Say& oSay)
{
  WorkArea& tar = targetArea();
  tell(oSay, "Building indexes...");
  struct Row
  {
    std::string name;  // ABBREVIAT as stored
    uint32_t recno;
  };
  std::vector<Row> accepted;
  std::set<std::string> names;
  int highest = 0;
  for (tar.goTop(); !tar.eof(); tar.skip()) {
    highest = std::max(highest, intField(tar, "SPECIES_NR"));
    names.insert(tar.getString("ABBREVIAT"));
    if (!tar.getBool("SYNONYM"))
      accepted.push_back({tar.getString("ABBREVIAT"), tar.recno()});
  }
  std::stable_sort(accepted.begin(), accepted.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  tell(oSay, "Adding genera...");
  std::string previous;
  for (const Row& row : accepted) {
    const std::vector<std::string> words = xbase_text::splitWords(codepage::oemToAnsi(row.name));
    if (words.empty() || (words.size() > 1 && codepage::lower(words[1]) == "species"))
      continue;
    const bool hybrid = words.size() > 1 && codepage::lower(words[0]) == "x";
    const std::string genus = hybrid ? "x " + words[1] : words[0];
    if (genus == previous)
      continue;
    previous = genus;
    const std::string genusName = genus + " species";
    const std::string stored = codepage::ansiToOem(Shorten(genusName, kAbbreviatWidth));
    // A genus row needs a number of its own; none is left above 99999.
    if (names.count(stored) || highest >= kMaxSpeciesNr)
      continue;
    names.insert(stored);
    if (!tar.appendBlank().isOk() || !tar.putDouble("SPECIES_NR", ++highest).isOk() ||
        !tar.putString("SHORTNAME", codepage::ansiToOem(Shorten(genusName, kShortNameWidth))).isOk() ||
        !tar.putString("ABBREVIAT", stored).isOk() || !tar.putMemo("AUTHOR", codepage::ansiToOem(genusName)).isOk())
      return false;
  }
  return tar.commit().isOk();
}

bool FLORA::CompleteList(const Say& oSay)
{
  WorkArea& tar = targetArea();
  tell(oSay, "Building index...");
  struct Accepted
  {
    std::string letterCode, shortName, author;
  };
  std::map<int, Accepted> byNumber;
  for (tar.goTop(); !tar.eof(); tar.skip())
    if (!tar.getBool("SYNONYM"))
      byNumber.emplace(intField(tar, "SPECIES_NR"), Accepted{tar.getString("LETTERCODE"), tar.getString("SHORTNAME"),
                                                            xbase_text::trim(memoText(tar, "AUTHOR"))});
  tell(oSay, "Completing species list...");
  for (tar.goTop(); !tar.eof(); tar.skip()) {
    if (!tar.getBool("SYNONYM"))
      continue;
    const auto found = byNumber.find(intField(tar, "SPECIES_NR"));
    if (found == byNumber.end())
      continue;
    const std::string author = xbase_text::trim(memoText(tar, "AUTHOR"));
    bool ok = tar.putString("LETTERCODE", found->second.letterCode).isOk() &&
              tar.putString("SHORTNAME", found->second.shortName).isOk();
    if (author.find(" = ") == std::string::npos)
      ok = ok && tar.putMemo("AUTHOR", author + " = " + found->second.author).isOk();
    if (!ok)
      return false;
  }
  return tar.commit().isOk();
}

bool FLORA::ProtectList(const Say& oSay)
{
  WorkArea& tar = targetArea();
  tell(oSay, "Protecting species list...");
  for (tar.goTop(); !tar.eof(); tar.skip())
    if (!tar.putString("ABBREVIAT", CDENCODE(tar.getString("ABBREVIAT"), kScramblerKey)).isOk())
      return false;
  return tar.commit().isOk();
}
