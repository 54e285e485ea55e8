/*
 * Assigns a salt-marsh type to relevés by a fixed series of criteria. Constructing a TSalt loads
 * the species groups into memory and opens the list that translates species numbers to salt codes;
 * lOke tells whether both succeeded. ReadReleve then turns the current relevé into a map from code
 * to cover, and IdentifyReleve runs the criteria on that map until one decides, leaving the answer
 * in cResult and nMainGroup. The read must therefore come before each identification. Identify
 * does this for the whole database and stores the answers, while SALTIDENTIFICATION_ shows the
 * answer for one relevé.
 */
#include "identification/tsalt.h"

#include <algorithm>
#include <cstdio>

#include "databases/maintenance.h"
#include "databases/tadmin.h"
#include "export/exp_salttable.h"
#include "foundation/settings/access.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/extenddbase.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/releve_species.h"
#include "species/flora.h"

// Both functions are set from outside. While one is empty, Dialog or ShowResult does nothing.
std::function<void(TSalt&)> TSalt::dialog;
std::function<void(const TSalt&)> TSalt::resultWindow;

namespace {

// This alias stays open as long as the TSalt lives, whereas the one for the groups is closed as
// soon as they are read.
constexpr const char* kListAlias = "salt";
constexpr const char* kGroupsAlias = "tmp";
// A group member that stands for the members of another group: "Groep" and that group's name.
constexpr std::string_view kReference = "Groep";
// Identify adds this field when the database lacks it; the main group field is filled only where
// it already exists.
constexpr const char* kTypeField = "SALT2009";
constexpr const char* kMainGroupField = "HOOFD2009";
constexpr uint8_t kTypeWidth = 10;

WorkArea* area(const char* alias) { return Workspace::instance().area(alias); }

std::string tableText(const WorkArea& table, const char* field)
{
  // Fields are padded with blanks to their width. Trimming the end and converting the code page
  // makes the text comparable with the names in salt_names; the blank inside "Zoste mar" stays.
  return codepage::oemToAnsi(xbase_text::trimRight(table.getString(field)));
}

} // namespace

// A table that does not open is reported only through lOke, so test it before using the object.
TSalt::TSalt(bool details, const std::string& saltDir)
    : cSaltDir(saltDir.empty() ? saltFolder() : saltDir), lDetails(details)
{
  ReadSpeciesGroups();
  OpenSaltSpeciesList();
}

// The list has one alias for all objects, so the end of one TSalt also closes it for another that
// is still alive.
TSalt::~TSalt() { CloseSaltSpeciesList(); }

void TSalt::Dialog()
{
  if (dialog)
    dialog(*this);
}

void TSalt::ShowResult()
{
  if (resultWindow)
    resultWindow(*this);
}

bool TSalt::OpenSaltSpeciesList()
{
  // The index key is the species number right-aligned in five places. saltCodeOf must build its
  // search key in the same form.
  const bool opened = OPENDBASE(cSaltDir + "saltSpeciesList", kListAlias, true, true, false, true,
                                {{"speciesnr2", "str(speciesnr2, 5)", "", "! Deleted()"}});
  if (!opened) {
    lOke = false;
    return false;
  }
  area(kListAlias)->setHideDeleted(true);
  return true;
}

void TSalt::CloseSaltSpeciesList() { Workspace::instance().close(kListAlias); }

// Builds the member list of each group and then fills in the references between groups. The index
// on the group name brings the rows of a group together, which the loop depends on.
bool TSalt::ReadSpeciesGroups()
{
  hSpeciesGroups.clear();
  m_groupOrder.clear();
  if (!OPENDBASE(cSaltDir + "SaltSpeciesGroups", kGroupsAlias, true, true, false, true,
                 {{"group", "group", "", "! Deleted()"}})) {
    lOke = false;
    return false;
  }
  WorkArea& table = *area(kGroupsAlias);
  table.setHideDeleted(true);
  // Starts without a value, so the first row begins a group even if its name is blank.
  std::optional<std::string> current;
  for (table.goTop(); !table.eof(); table.skip()) {
    const std::string name = tableText(table, "GROUP");
    if (name != current) {
      current = name;
      // Starts an empty list at each change of name. If the rows of a group were scattered, this
      // would discard the members read before.
      hSpeciesGroups[name] = {};
      m_groupOrder.push_back(name);
    }
    hSpeciesGroups[name].push_back(tableText(table, "SPECCODE"));
  }
  Workspace::instance().close(kGroupsAlias);
  // References are resolved in one pass, in reading order: each referring
  // group gets the referenced group's members as they stand at that moment,
  // so a reference taken over from a group expanded later stays unexpanded.
  std::vector<std::pair<std::string, std::string>> references;
  // References are gathered first, because adding members during this walk would invalidate the
  // iterators. A member "GroepK1" of group K is noted as the pair K and K1.
  for (const std::string& name : m_groupOrder)
    for (const std::string& member : hSpeciesGroups[name])
      if (member.compare(0, kReference.size(), kReference) == 0)
        references.emplace_back(name, member.substr(kReference.size()));
  for (const auto& [group, referenced] : references) {
    const auto it = hSpeciesGroups.find(referenced);
    // A reference to an unknown group adds nothing. The referring text itself stays in the list in
    // either case.
    if (it == hSpeciesGroups.end())
      continue;
    // A copy is needed because a group may refer to itself, and a vector cannot take a range of
    // its own elements as input to insert.
    const CodeList added = it->second;
    CodeList& list = hSpeciesGroups[group];
    list.insert(list.end(), added.begin(), added.end());
  }
  return true;
}

// --- The terms of the rules ---

double TSalt::CS(const std::string& code) const
{
  // A code that the relevé lacks has cover 0, so a rule can compare covers without asking first
  // whether the species is present.
  const auto it = hReleve.find(code);
  return it == hReleve.end() ? 0 : it->second;
}

bool TSalt::inGroup(const std::string& code, const CodeList& list) const
{
  return std::find(list.begin(), list.end(), code) != list.end();
}

double TSalt::CG(const std::string& group, const std::string& leaveOut) const
{
  const auto it = hSpeciesGroups.find(group);
  // An unknown group counts as one without cover.
  return it == hSpeciesGroups.end() ? 0 : CG(it->second, leaveOut);
}

double TSalt::CG(const CodeList& list, const std::string& leaveOut) const
{
  // Summed over the relevé's codes: a code a list names twice counts once.
  double sum = 0;
  // With Aster tri at 20 and Glaux mar at 5, both in the list, the sum is 25, or 5 when Aster tri
  // is left out.
  for (const auto& [code, cover] : hReleve)
    if (code != leaveOut && inGroup(code, list))
      sum += cover;
  return sum;
}

// Keeps the order of first appearance and drops repeats: a, b and b, c become a, b, c. Unknown
// names are skipped.
TSalt::CodeList TSalt::MergeGroups(const CodeList& groups) const
{
  CodeList merged;
  for (const std::string& name : groups) {
    const auto it = hSpeciesGroups.find(name);
    if (it == hSpeciesGroups.end())
      continue;
    for (const std::string& member : it->second)
      if (!inGroup(member, merged))
        merged.push_back(member);
  }
  return merged;
}

std::string TSalt::ExistsInGroups(const std::string& code) const
{
  std::string names;
  // Follows the reading order of the table, which the map does not keep.
  for (const std::string& name : m_groupOrder)
    if (const auto it = hSpeciesGroups.find(name); it != hSpeciesGroups.end() && inGroup(code, it->second))
      names += (names.empty() ? "" : ", ") + name;
  return names;
}

// Only species with a salt code are in hReleve, so others do not make this false. A relevé without
// any code gives true.
bool TSalt::OnlyInGroup(const CodeList& list) const
{
  return std::all_of(hReleve.begin(), hReleve.end(), [&](const auto& entry) { return inGroup(entry.first, list); });
}

// True when every code of the relevé in `list` other than `code` has a cover below `cover`.
bool TSalt::highestIn(const std::string& code, double cover, const CodeList& list) const
{
  // A tie is not a win: against a cover of 20, another code with 20 gives false and one with 19
  // does not.
  for (const auto& [other, otherCover] : hReleve)
    if (other != code && inGroup(other, list) && otherCover >= cover)
      return false;
  return true;
}

void TSalt::logOutsideGroup(const std::string& code, const std::string& group) const
{
  ERRORS* log = OERRORS();
  // Writes only when the log is open and no details were asked for.
  if (lDetails || !log || !log->lOpen)
    return;
  log->Write(ReleveSpecies::key(m_releveNr), "'" + code + "' komt niet voor in groep" + group);
}

// Logs a code that is present but missing from the group, since the rule can then never hold, and
// leaves the answer to the form that takes a list.
bool TSalt::HighestCoverInGroup(const std::string& code, const std::string& group)
{
  const auto it = hSpeciesGroups.find(group);
  // Stands in for an unknown group. It is static so that the reference bound to it stays valid and
  // no list is copied.
  static const CodeList kNone;
  const CodeList& list = it == hSpeciesGroups.end() ? kNone : it->second;
  if (hReleve.count(code) && !inGroup(code, list))
    logOutsideGroup(code, group);
  return HighestCoverInGroup(code, list);
}

// The code must be in the relevé as well as in the list; the Ex form below does not ask for its
// presence.
bool TSalt::HighestCoverInGroup(const std::string& code, const CodeList& list) const
{
  const auto it = hReleve.find(code);
  return it != hReleve.end() && inGroup(code, list) && highestIn(code, it->second, list);
}

bool TSalt::HighestCoverInGroupEx(const CodeList& codes, const std::string& group)
{
  const auto it = hSpeciesGroups.find(group);
  static const CodeList kNone;
  const CodeList& list = it == hSpeciesGroups.end() ? kNone : it->second;
  for (const std::string& code : codes)
    if (!inGroup(code, list))
      logOutsideGroup(code, group);
  return HighestCoverInGroupEx(codes, list);
}

// One winning code is enough. A code the relevé lacks can win only when no other code of the list
// is present, because any cover from 0 up beats it.
bool TSalt::HighestCoverInGroupEx(const CodeList& codes, const CodeList& list) const
{
  // A listed code the relevé lacks competes with cover 0.
  return std::any_of(codes.begin(), codes.end(),
                     [&](const std::string& code) { return inGroup(code, list) && highestIn(code, CS(code), list); });
}

// Gives the cover itself, not the code that has it, and 0 when the group is unknown or has no
// species here.
double TSalt::HighestCoverInGroupExx(const std::string& group) const
{
  const auto it = hSpeciesGroups.find(group);
  double highest = 0;
  if (it != hSpeciesGroups.end())
    for (const auto& [code, cover] : hReleve)
      if (inGroup(code, it->second))
        highest = std::max(highest, cover);
  return highest;
}

// Needs a strictly higher cover than each other code, so a tie gives false and a lone code gives
// true. Species without a salt code do not compete.
bool TSalt::HighestCoverInReleve(const std::string& code) const
{
  const auto it = hReleve.find(code);
  if (it == hReleve.end())
    return false;
  return std::all_of(hReleve.begin(), hReleve.end(),
                     [&](const auto& other) { return other.first == code || other.second < it->second; });
}

bool TSalt::MinNrOfSpeciesInGroup(const CodeList& list, int n) const
{
  // The minimum of -1 lies below any real cover, so presence alone counts.
  return MinNrOfSpeciesAndMinCoverInGroup(list, n, -1);
}

bool TSalt::MinNrOfSpeciesAndMinCoverInGroup(const CodeList& list, int n, double c) const
{
  // Counts codes, not records. With n = 2 and c = 5, covers of 10, 5 and 3 give a count of 2,
  // which is enough.
  const auto count = std::count_if(hReleve.begin(), hReleve.end(),
                                   [&](const auto& entry) { return entry.second >= c && inGroup(entry.first, list); });
  return count >= n;
}

// This and the short forms below take enumerators instead of texts, so a misspelt name does not
// compile.
double TSalt::S(SaltCode code) const { return CS(std::string(salt_names::text(code))); }

double TSalt::G(SaltGroup group) const { return CG(std::string(salt_names::text(group))); }

double TSalt::G(SaltGroup group, SaltCode leaveOut) const
{
  return CG(std::string(salt_names::text(group)), std::string(salt_names::text(leaveOut)));
}

// The reference points into hSpeciesGroups and is valid only until the groups are read again.
const TSalt::CodeList& TSalt::members(SaltGroup group) const
{
  static const CodeList kNone;
  const auto it = hSpeciesGroups.find(std::string(salt_names::text(group)));
  return it == hSpeciesGroups.end() ? kNone : it->second;
}

TSalt::CodeList TSalt::merged(std::initializer_list<SaltGroup> groups) const
{
  CodeList names;
  for (SaltGroup group : groups)
    names.emplace_back(salt_names::text(group));
  return MergeGroups(names);
}

// The list comes in by value, so the group it was taken from is not changed. A code added twice
// does no harm, as the tests walk the relevé's codes and only look them up here.
TSalt::CodeList TSalt::plus(CodeList list, std::initializer_list<SaltCode> codes)
{
  for (SaltCode code : codes)
    list.emplace_back(salt_names::text(code));
  return list;
}

// Uses the form that takes a group name, which can log a missing member; the overload with a list
// never logs.
bool TSalt::Top(SaltCode code, SaltGroup group)
{
  return HighestCoverInGroup(std::string(salt_names::text(code)), std::string(salt_names::text(group)));
}

bool TSalt::Top(SaltCode code, const CodeList& list) const
{
  return HighestCoverInGroup(std::string(salt_names::text(code)), list);
}

bool TSalt::Top(SaltCode code) const { return HighestCoverInReleve(std::string(salt_names::text(code))); }

double TSalt::Max(SaltGroup group) const { return HighestCoverInGroupExx(std::string(salt_names::text(group))); }

// Returns true in every case, so a criterion can return this call directly and thereby end the
// series.
bool TSalt::decide(int mainGroup, const std::string& type)
{
  nMainGroup = mainGroup;
  cResult = type;
  return true;
}

// --- One relevé ---

std::optional<std::string> TSalt::saltCodeOf(int species) const
{
  WorkArea* list = area(kListAlias);
  if (!list)
    return std::nullopt;
  // Number 123 becomes two blanks and "123", as in the index. Sixteen characters hold any 32-bit
  // number with its sign.
  char key[16];
  std::snprintf(key, sizeof key, "%5d", species);
  list->seek(key);
  if (!list->found() || list->eof())
    return std::nullopt;
  return tableText(*list, "SPECCODE");
}

// Reads the relevé at the current position of "hab". Everything is cleared first, so an early
// return leaves an empty relevé with main group -1 instead of the previous one.
void TSalt::ReadReleve()
{
  cResult.clear();
  nMainGroup = -1;
  nTotalCover = 0;
  hReleve.clear();
  aReleve.clear();
  WorkArea* hab = area("hab");
  WorkArea* abu = area("abu");
  const GLOBAL* g = OGLOBAL();
  if (!hab || !abu || !g || hab->eof())
    return;
  m_releveNr = static_cast<long>(hab->getDouble("RELEVE_NR"));
  TCOVER scale(g->aCoverScales);
  // Set for each relevé, because the scale belongs to its header and is needed to read the covers
  // below.
  scale.Set(ReleveSpecies::coverScaleOf(*hab));
  FLORA* flora = OFLORA();
  for (const SpeciesRecord& record : ReleveSpecies::read(*abu, m_releveNr, scale)) {
    const int species = flora ? flora->ValidNr(record.species) : record.species;
    const double p = record.cover;
    // Each species covers a share of what is still bare, so the total does not pass 100: two
    // covers of 50 give 50 and then 75. Species without a salt code count here too.
    nTotalCover += (100 - nTotalCover) * p * 0.01;
    if (const std::optional<std::string> code = saltCodeOf(species)) {
      // A later record of the code (another layer) replaces the earlier cover.
      hReleve[*code] = p;
      // The detail rows keep each record, also where the map holds only the last cover of a code.
      if (lDetails)
        aReleve.push_back({*code, xbase_text::numberText(p, 0), ExistsInGroups(*code)});
    } else if (lDetails) {
      aReleve.push_back({flora ? flora->GetSpeciesName(species) : std::to_string(species), "", ""});
    }
  }
  abu->goTop();
  // An exact comparison works here, as the sum starts at 0 and stays there while each cover is 0.
  if (nTotalCover == 0)
    cResult = "kaal";
}

// Criterium00 works the other way round from the rest: false ends the identification, true lets it
// go on.
void TSalt::IdentifyReleve()
{
  // "kaal" (no cover at all) is final already.
  if (!cResult.empty() || !Criterium00())
    return;
  // The order is part of the key: the first criterion that returns true decides, and later ones
  // are not tried. Criterium8 is reached only when all of these fail.
  for (bool (TSalt::*criterium)() : {&TSalt::Criterium0, &TSalt::Criterium1, &TSalt::Criterium2, &TSalt::Criterium3,
                                      &TSalt::Criterium4, &TSalt::Criterium5, &TSalt::Criterium6, &TSalt::Criterium7})
    if ((this->*criterium)())
      return;
  Criterium8();
}

// --- Every relevé of the open database ---

bool TSalt::addResultField(Meter& meter)
{
  GLOBAL* g = OGLOBAL();
  std::vector<DbfField> fields = area("hab")->fields();
  fields.push_back({kTypeField, 'C', kTypeWidth, 0});
  // A copy: the rebuild closes the database, which empties the open-database list.
  DbEntry database = g->aDbfSels.front();
  RESETFORM(database);
  // The area is asked for again after the rebuild, and success also requires that the new field is
  // really there.
  return EXTENDDBF(&meter, fields, database) && area("hab") && area("hab")->fieldIndex(kTypeField) >= 0;
}

void TSalt::keyAll(WorkArea& hab, Meter& meter, std::vector<long>& changed)
{
  // A scope left on the species table would limit which records can be reached for the relevés
  // that follow.
  if (WorkArea* abu = area("abu"))
    abu->clearScope();
  const bool mainGroupField = hab.fieldIndex(kMainGroupField) >= 0;
  long done = 0;
  for (hab.goTop(); !hab.eof(); hab.skip()) {
    meter.set(++done);
    ui().processEvents();
    // Tested between relevés, so a cancel keeps the results already committed.
    if (meter.cancelled())
      break;
    ReadReleve();
    IdentifyReleve();
    // Has to be worked out before the new value is written. Both sides are trimmed because the
    // field is padded with blanks.
    bool touched = xbase_text::trimRight(hab.getString(kTypeField)) != xbase_text::trimRight(cResult);
    hab.putString(kTypeField, cResult);
    if (mainGroupField) {
      // A main group of -1 means that none was decided and is stored as blank.
      const std::string main = nMainGroup < 0 ? std::string() : std::to_string(nMainGroup);
      touched = touched || xbase_text::trim(hab.getString(kMainGroupField)) != main;
      hab.putString(kMainGroupField, main);
    }
    hab.commit();
    if (touched)
      changed.push_back(m_releveNr);
  }
}

// Returns whether the lock was obtained; a run the user cancels halfway still returns true.
bool TSalt::Identify(Meter& meter)
{
  GLOBAL* g = OGLOBAL();
  if (!g || g->aDbfSels.empty() || !area("hab"))
    return false;
  if (area("hab")->fieldIndex(kTypeField) < 0 && !addResultField(meter)) {
    ui().alert("Unable to extend the database");
    return false;
  }
  // The rebuild opened the database anew.
  WorkArea& hab = *area("hab");
  ERRORS* log = OERRORS();
  if (log)
    log->Open();
  meter.setTotal(static_cast<long>(hab.recCount()));
  meter.setText("Identifying...");
  Workspace& ws = Workspace::instance();
  // NETLOCK is given no area, so "hab" is made current for the call and the earlier area is
  // selected again afterwards.
  WorkArea* previous = ws.current();
  ws.select("hab");
  const bool locked = NETLOCK(2);
  if (previous)
    ws.select(previous->alias());
  std::vector<long> changed;
  if (locked)
    keyAll(hab, meter, changed);
  hab.goTop();
  hab.unlock();
  // Only relevés whose stored values changed are passed on, so a repeated run with equal results
  // updates nothing here.
  if (TADMIN* admin = OADMIN(); admin && admin->lOpen && !changed.empty())
    admin->UpdateMany(changed);
  if (BROWSE* browse = OBROWSE()) {
    browse->Reset();
    browse->RefreshAbu();
  }
  if (log)
    log->Close();
  return locked;
}

// --- The two ways in ---

void SALTIDENTIFICATION()
{
  // Requires exactly one open database, and the edit permission is tested before the lookup tables
  // are opened, because the dialog can lead to results being stored.
  const GLOBAL* g = OGLOBAL();
  if (!g || g->aDbfSels.size() != 1)
    return;
  const DbEntry& open = g->aDbfSels.front();
  if (const ACCESS* access = OACCESS(); access && !access->AllowEdit(open.name, open.area)) {
    ui().alert("You have NO permission to identify releves from database " + codepage::upper(open.name));
    return;
  }
  TSalt salt;
  if (salt.lOke)
    salt.Dialog();
  else
    ui().alert("Unable to run the SALT identification; maybe some files are missing!");
}

void SALTIDENTIFICATION_()
{
  const WorkArea* hab = area("hab");
  if (!hab || hab->eof())
    return;
  // Details are switched on so that ReadReleve also fills the rows for the result window. This way
  // in stores nothing in the database.
  TSalt salt(true);
  if (!salt.lOke)
    return;
  salt.ReadReleve();
  salt.IdentifyReleve();
  salt.ShowResult();
}
