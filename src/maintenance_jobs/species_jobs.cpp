/*
 * Jobs that repair and extend species lists. Some open their tables directly; those that need
 * letter codes open the list in the workspace under a fixed alias, because the code builder finds
 * it by that name, and close it by that name at the end. Accepted rows are dealt with first, since
 * synonym rows then copy codes, short names and authors from them. New rows draw their numbers
 * from pools that share one set of taken numbers.
 */
#include "maintenance_jobs/species_jobs.h"

#include <map>

#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/flora_getspecname.h"
#include "species/flora_shorten.h"

using namespace jobs;

namespace {

// Species from this number up are not copied by DRENTHE.
constexpr long kFirstProtectedNumber = 90000;
// This and the next two are where the search for a free number starts; numbers already in the list
// are skipped.
constexpr long kFirstBramble = 9894;
constexpr long kFirstBrambleSynonym = 50988;
constexpr long kFirstTurkishSpecies = 11196;
constexpr int kShortWidth = 22;
constexpr int kFullWidth = 56;
const char* const kListAlias = "tar";
// Separates a synonym's own author from the accepted one. Its presence also shows that the
// accepted author was already added.
const char* const kSynonymMark = " = ";
const char* const kNotInBrambleTable = " (not in the bramble table)";

// Joining what `words` split brings the text back with single blanks between the words.
std::string joined(const std::vector<std::string>& words, size_t from = 0)
{
  std::string out;
  for (size_t i = from; i < words.size(); ++i)
    out += (out.empty() ? "" : " ") + words[i];
  return out;
}

// The rest of the word is lowered too, so "MENTHA" becomes "Mentha".
std::string capitalised(std::string word)
{
  word = codepage::lower(word);
  if (!word.empty())
    word = codepage::upper(word.substr(0, 1)) + word.substr(1);
  return word;
}

// The list opened under its alias, as the letter-code builder needs it.
WorkArea* openList(const std::string& path, std::string& error)
{
  TableStatus status;
  WorkArea* area = Workspace::instance().open(path, kListAlias, {false, false}, status);
  if (!area)
    error = "Unable to open " + path + ": " + status.message();
  return area;
}

// The list must be open under the alias when this is called.
void createLetterCodes()
{
  FLORA flora;
  flora.CreateCode(nullptr, [](const std::string&) {}, kListAlias);
}

// The accepted row of a synonym: by VALID_NR where the list has it, else the
// row of the same number that is no synonym. The position is left on it; false when none.
bool goToAccepted(WorkArea& list, long nr, long validNumber)
{
  // Searches from the top and so moves the list's position; a caller going through the same list
  // must return to its own record afterwards. When nothing is found the position is past the last
  // record.
  const long wanted = validNumber > 0 ? validNumber : nr;
  for (list.goTop(); !list.eof(); list.skip())
    if (number(list, "SPECIES_NR") == wanted && !list.getBool("SYNONYM"))
      return true;
  return false;
}

// Synonym rows (those whose name begins with `prefix`) take the letter code
// and short name of their accepted row, and their author text continues
// with " = " and its author.
void completeList(WorkArea& list, const std::string& prefix = {})
{
  // Collected in a pass of its own before anything is written, so a synonym may stand before its
  // accepted row. If a number has several accepted rows, the last one counts.
  std::map<long, std::vector<std::string>> accepted;
  for (list.goTop(); !list.eof(); list.skip())
    if (!list.getBool("SYNONYM"))
      accepted[number(list, "SPECIES_NR")] = {text(list, "LETTERCODE"), text(list, "SHORTNAME"), text(list, "AUTHOR")};
  for (list.goTop(); !list.eof(); list.skip()) {
    // Without a VALID_NR above 0 the synonym is taken to carry its species' own number.
    const long valid = has(list, "VALID_NR") && number(list, "VALID_NR") > 0 ? number(list, "VALID_NR") : number(list, "SPECIES_NR");
    const auto row = accepted.find(valid);
    if (!list.getBool("SYNONYM") || row == accepted.end() || !text(list, "ABBREVIAT").starts_with(prefix))
      continue;
    put(list, "LETTERCODE", row->second[0]);
    put(list, "SHORTNAME", row->second[1]);
    const std::string author = xbase_text::trim(text(list, "AUTHOR"));
    // "Mill." with accepted author "L." becomes "Mill. = L."; a second run finds the mark and
    // leaves it so.
    if (author.find(kSynonymMark) == std::string::npos)
      put(list, "AUTHOR", author + kSynonymMark + xbase_text::trim(row->second[2]));
    list.commit();
  }
}

void appendSpecies(WorkArea& list, long number, const std::string& name)
{
  list.appendBlank();
  put(list, "SPECIES_NR", static_cast<double>(number));
  put(list, "ABBREVIAT", name.substr(0, kFullWidth));
  put(list, "SHORTNAME", FLORA_SHORTEN(name, kShortWidth));
  list.putBool("SYNONYM", false);
  list.commit();
}

} // namespace

JobResult DRENTHE(const JobArguments& args)
{
  std::string error;
  std::unique_ptr<WorkArea> from, to;
  if (!openTwo(args, from, to, true, error))
    return JobResult::failed(error);
  // Taken once and not extended while copying, so rows of the first list that share a new number,
  // as a species and its synonym can, all come across.
  const std::set<long> present = numbersOf(*to, "SPECIES_NR");
  for (from->goTop(); !from->eof(); from->skip()) {
    const long nr = number(*from, "SPECIES_NR");
    if (nr >= kFirstProtectedNumber || present.count(nr))
      continue;
    to->appendBlank();
    // The second list's fields lead: what the first lacks stays blank in the new row, and what
    // only the first has is dropped.
    for (const DbfField& f : to->fields()) {
      if (!has(*from, f.name))
        continue;
      if (f.type == 'N' || f.type == 'F')
        to->putDouble(f.name, from->getDouble(f.name));
      else if (f.type == 'L')
        to->putBool(f.name, from->getBool(f.name));
      else
        put(*to, f.name, text(*from, f.name));
    }
    to->commit();
  }
  return JobResult::done("Klaar");
}

JobResult THREEWORDS(const JobArguments& args)
{
  if (args.empty())
    return JobResult::failed("Missing species list");
  std::string error;
  auto list = openTable(args[0], error);
  if (!list)
    return JobResult::failed(error);
  // Only a name of exactly three words changes: "Abies alba minor" becomes "Abies alba s. minor".
  // That has four words, so running the job again leaves it alone. An empty result means no
  // change.
  const auto subspecies = [](const std::string& name) {
    const std::vector<std::string> w = words(name);
    return w.size() == 3 ? w[0] + " " + w[1] + " s. " + w[2] : std::string();
  };
  for (list->goTop(); !list->eof(); list->skip()) {
    if (const std::string name = subspecies(text(*list, "ABBREVIAT")); !name.empty())
      put(*list, "ABBREVIAT", name);
    // Synonym rows keep their author text as it is.
    if (!list->getBool("SYNONYM"))
      if (const std::string author = subspecies(text(*list, "AUTHOR")); !author.empty())
        put(*list, "AUTHOR", author);
    list->commit();
  }
  return JobResult::done("Klaar");
}

JobResult DOVEGITALY(const JobArguments& args)
{
  if (args.empty())
    return JobResult::failed("Missing species list");
  std::string error;
  WorkArea* list = openList(args[0], error);
  if (!list)
    return JobResult::failed(error);
  for (list->goTop(); !list->eof(); list->skip()) {
    const std::string author = text(*list, "AUTHOR");
    // Takes the part before " = ", or the whole text when there is no mark. Rows with nothing
    // there keep their names.
    const std::string source = xbase_text::trim(author.substr(0, author.find(kSynonymMark)));
    if (source.empty())
      continue;
    put(*list, "SHORTNAME", FLORA_SHORTEN(source, kShortWidth));
    put(*list, "ABBREVIAT", FLORA_GETSPECNAME(source, false).substr(0, kFullWidth));
    list->commit();
  }
  // The codes come after the names are rebuilt and before the synonyms are completed, because
  // completeList copies the accepted rows' letter codes and would otherwise hand on the old ones.
  createLetterCodes();
  completeList(*list);
  Workspace::instance().close(kListAlias);
  return JobResult::done();
}

JobResult DOTURKEY(const JobArguments& args)
{
  if (args.empty())
    return JobResult::failed("Missing species list");
  std::string error;
  WorkArea* list = openList(args[0], error);
  if (!list)
    return JobResult::failed(error);
  // `names` is in capitals for comparing without regard to case; `species` keeps the spelling that
  // a new row will get.
  std::set<std::string> names, species;
  for (list->goTop(); !list->eof(); list->skip()) {
    std::vector<std::string> w = words(text(*list, "ABBREVIAT"));
    // "x mentha piperita" becomes "X Mentha piperita". The changed words are also what is
    // remembered below.
    if (w.size() >= 2 && w[0] == "x") {
      w[0] = "X";
      w[1] = capitalised(w[1]);
      put(*list, "ABBREVIAT", joined(w));
      list->commit();
    }
    const std::string name = joined(w);
    names.insert(codepage::upper(name));
    // "Abies alba s. minor" asks for a species "Abies alba"; likewise for " v. ". Whether it
    // exists is known only after the whole list was read, so it is just noted here.
    if (w.size() >= 2 && (name.find(" s. ") != std::string::npos || name.find(" v. ") != std::string::npos))
      species.insert(w[0] + " " + w[1]);
  }
  std::set<long> taken = numbersOf(*list, "SPECIES_NR");
  NumberPool numbers(kFirstTurkishSpecies, taken);
  // The set is sorted, so the missing species are numbered in alphabetical order.
  for (const std::string& name : species)
    if (!names.count(codepage::upper(name)))
      appendSpecies(*list, numbers.next(), name);
  // Done after the additions, so that the new species are in the list when the codes are made.
  createLetterCodes();
  Workspace::instance().close(kListAlias);
  return JobResult::done();
}

namespace {

// One row of the bramble table, its name completed.
struct Bramble
{
  // 0 marks a bramble that has no number yet; RUBUSLIJST appends it as a new species.
  long number = 0;
  std::string name;
  std::string nativeName;
  std::string letterCode;
  std::string author;
};

std::vector<Bramble> readBrambles(WorkArea& table)
{
  std::vector<Bramble> rows;
  for (table.goTop(); !table.eof(); table.skip()) {
    Bramble b{number(table, "SPECIES_NR"), xbase_text::trim(text(table, "NAME")), text(table, "NATIVENAME"),
              text(table, "LETTERCODE"), text(table, "AUTHOR")};
    // A single word is a name without its genus: "Corylifolii" with "sect." in NIVEAU becomes
    // "Rubus sect. Corylifolii".
    if (words(b.name).size() == 1)
      b.name = "Rubus " + xbase_text::trim(text(table, "NIVEAU")) + " " + b.name;
    rows.push_back(b);
  }
  return rows;
}

// Fills the current record only. The number, the synonym mark and the commit are left to the
// caller.
void putBramble(WorkArea& list, const Bramble& b)
{
  put(list, "NATIVENAME", b.nativeName);
  put(list, "LETTERCODE", b.letterCode);
  put(list, "SHORTNAME", FLORA_SHORTEN(b.name, kShortWidth));
  put(list, "ABBREVIAT", b.name.substr(0, kFullWidth));
  put(list, "AUTHOR", b.author);
}

// An existing species takes the bramble's texts; a changed full name of
// more than one word is kept as a synonym. A list with VALID_NR gives the
// synonym a number of its own; otherwise it carries its species' number.
void mergeBramble(WorkArea& list, const Bramble& b, NumberPool& synonyms)
{
  // A number without an accepted row in the list is passed over; nothing is added for it.
  if (!goToAccepted(list, b.number, 0))
    return;
  // Read before putBramble overwrites them, as the synonym row below needs the old texts.
  const std::string oldName = text(list, "ABBREVIAT"), oldAuthor = xbase_text::trim(text(list, "AUTHOR"));
  putBramble(list, b);
  list.commit();
  if (words(b.name).size() < 2 || xbase_text::trim(oldName) == b.name)
    return;
  // Also read now, since appendBlank moves to the new, empty record. They come from the list and
  // so are the texts as stored.
  const std::string letterCode = text(list, "LETTERCODE"), shortName = text(list, "SHORTNAME");
  list.appendBlank();
  const bool ownNumbers = has(list, "VALID_NR");
  put(list, "SPECIES_NR", static_cast<double>(ownNumbers ? synonyms.next() : b.number));
  put(list, "VALID_NR", static_cast<double>(b.number));
  put(list, "ABBREVIAT", oldName);
  // The mark is written here already, so completeList does not add the accepted author a second
  // time.
  put(list, "AUTHOR", oldAuthor + kSynonymMark + xbase_text::trim(b.author));
  put(list, "LETTERCODE", letterCode);
  put(list, "SHORTNAME", shortName);
  list.putBool("SYNONYM", true);
  list.commit();
}

// Bramble rows of the list without a native name take their accepted row's;
// those the table does not hold and still lack one are marked in their author text.
void completeBrambles(WorkArea& list, const std::vector<Bramble>& brambles)
{
  std::set<long> inTable;
  for (const Bramble& b : brambles)
    inTable.insert(b.number);
  // Goes by record number and not by skip, because goToAccepted moves the position; the second
  // goTo comes back to the row to be written.
  for (uint32_t r = 1; r <= list.recCount(); ++r) {
    list.goTo(r);
    // The blank after "Rubus" leaves out a row that holds the bare genus name.
    if (!text(list, "ABBREVIAT").starts_with("Rubus ") || !xbase_text::trim(text(list, "NATIVENAME")).empty())
      continue;
    const long nr = number(list, "SPECIES_NR"), valid = has(list, "VALID_NR") ? number(list, "VALID_NR") : 0;
    std::string nativeName;
    if (list.getBool("SYNONYM") && goToAccepted(list, nr, valid))
      nativeName = text(list, "NATIVENAME");
    list.goTo(r);
    if (!xbase_text::trim(nativeName).empty())
      put(list, "NATIVENAME", nativeName);
    else if (!inTable.count(nr))
      put(list, "AUTHOR", xbase_text::trim(text(list, "AUTHOR")) + kNotInBrambleTable);
    list.commit();
  }
}

} // namespace

JobResult RUBUSLIJST(const JobArguments& args)
{
  std::string error;
  std::unique_ptr<WorkArea> table, list;
  if (!openTwo(args, table, list, true, error))
    return JobResult::failed(error);
  const std::vector<Bramble> brambles = readBrambles(*table);
  // One set for both pools: a number given to a new species cannot be given to a synonym as well,
  // even if the two ranges meet. It must outlive the pools, which hold it by reference.
  std::set<long> taken = numbersOf(*list, "SPECIES_NR");
  NumberPool species(kFirstBramble, taken), synonyms(kFirstBrambleSynonym, taken);
  for (const Bramble& b : brambles) {
    if (b.number == 0) {
      list->appendBlank();
      put(*list, "SPECIES_NR", static_cast<double>(species.next()));
      putBramble(*list, b);
      list->putBool("SYNONYM", false);
      list->commit();
    } else {
      mergeBramble(*list, b, synonyms);
    }
  }
  // This comes before completeBrambles, whose note in the author text of accepted rows would
  // otherwise be copied into their synonyms.
  completeList(*list, "Rubus ");
  completeBrambles(*list, brambles);
  return JobResult::done();
}
