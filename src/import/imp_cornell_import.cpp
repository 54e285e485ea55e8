/*
 * Appends the relevés of an opened Cornell file to the hab and abu tables. SetCover and setCode
 * fill aCover, the translation from file values to cover codes, and Import refuses to start while
 * a scale that needs codes has gaps in it. importLines then reads the file twice: lastNumber tries
 * out the numbering to see that it fits, and the second pass writes the hab and abu records. Once
 * the tables are released, updateShadow registers letter codes that the species list lacks.
 */
#include "import/imp_cornell.h"

#include <algorithm>
#include <map>
#include <set>

#include "databases/tadmin.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/cornell_shadow.h"
#include "import/import_session.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

constexpr const char* kPresenceScale = "04";
// Scales from this code on hold counts, which are stored as they are.
constexpr const char* kFirstNumberScale = "98";
// Species fields of the table are counted from here for the species parameter.
constexpr int kParameterOffset = 3;
constexpr long kHighestReleve = 999999;

std::string releveKey(long number) { return ReleveSpecies::key(number); }

// The number a relevé of the file gets: the base plus its number, or, out of
// order, the one after the relevé before.
long releveNumber(long base, long fileNr, long current)
{
  // With base 100, file numbers 1, 2, 5, 3 become 101, 102, 105 and 106: 103 is not above 105, so
  // the next number is taken. The result always exceeds current, which keeps the numbers unique
  // within a run.
  const long wanted = base + fileNr;
  return wanted > current ? wanted : current + 1;
}

// The code of a value of the file; values kept for a resumed import may differ in their last digits.
std::string codeOf(const std::map<double, std::string>& codes, double value)
{
  constexpr double kTolerance = 1e-6;
  // Finds the smallest key not below the value minus the tolerance, so a key slightly under or
  // over the value matches where an exact lookup would miss it. With no key in range the code is
  // empty.
  const auto above = codes.lower_bound(value - kTolerance);
  return above != codes.end() && above->first <= value + kTolerance ? above->second : std::string();
}

using imp_cornell::kOrdinalScale;
using imp_cornell::kPercentageScale;
using imp_cornell::ordinalText;
using imp_cornell::scaleList;

} // namespace

void CORNELL::SetCover(const std::string& scaleCode)
{
  cScale = scaleCode;
  oCoverScale.Set(scaleCode);
  TCOVER ordinal(scaleList());
  ordinal.Set(kOrdinalScale);
  for (CornellValue& v : aCover) {
    // Ordinal values on a code scale pass through two scales: the ordinal one turns the value into
    // a number, and the chosen scale turns that number into its code. Otherwise the file value
    // itself is the number. Codes set earlier through setCode are overwritten.
    if (lOrdinal && scaleCode < kFirstNumberScale)
      v.code = xbase_text::trim(oCoverScale.Num2Code(ordinal.Code2Num(ordinalText(v.value))));
    else
      v.code = xbase_text::trim(oCoverScale.Num2Code(v.value));
  }
}

CornellCodeEdit CORNELL::codeEdit() const
{
  if (cScale >= kFirstNumberScale)
    return CornellCodeEdit::ReadOnly;
  return cScale == kPercentageScale ? CornellCodeEdit::Typed : CornellCodeEdit::Choice;
}

bool CORNELL::setCode(size_t row, const std::string& code)
{
  if (row >= aCover.size() || codeEdit() == CornellCodeEdit::ReadOnly)
    return false;
  const std::string typed = xbase_text::trim(code);
  // An empty code is let through and clears the translation, a gap that Import can later refuse.
  if (!typed.empty() && !oCoverScale.Valid(typed))
    return false;
  aCover[row].code = typed;
  return true;
}

bool CORNELL::Import(int labelField, int parameter, int defaultLayer, Meter& progress)
{
  cField1 = labelField;
  cField2 = parameter;
  // Any parameter but 1 treats the file values as data for a species field, so the relevés go on
  // the presence scale. SetCover replaces both cScale and the codes, so it has to precede the
  // check for gaps.
  if (parameter != 1)
    SetCover(kPresenceScale);
  if (cScale < kFirstNumberScale &&
      std::any_of(aCover.begin(), aCover.end(), [](const CornellValue& v) { return v.code.empty(); })) {
    ui().alert("Not all cover values have been translated");
    return false;
  }
  bool imported = false;
  {
    // The session's end commits and unlocks the tables and closes the log on every way out.
    ImportSession session;
    if (!session.locked())
      ui().stop("Unable to lock the database");
    else
      imported = importLines(labelField, parameter, defaultLayer, progress);
  }
  // A refused import keeps the file, so that Import can be called again.
  if (imported) {
    lImported = true;
    m_file.reset();
  }
  progress.setText("Updating CCshadow.dbf...");
  updateShadow();
  return imported;
}

bool CORNELL::importLines(int labelField, int parameter, int defaultLayer, Meter& progress)
{
  Workspace& ws = Workspace::instance();
  WorkArea& hab = *ws.area("hab");
  WorkArea& abu = *ws.area("abu");
  progress.setText("Importing data...");
  long base = 0;
  // In this order the bottom record has the highest number. An empty hab starts from the first
  // entry of aDbfSels instead: a rangeMin of 5000 gives base 4999, so relevé 1 of the file becomes
  // 5000.
  hab.setOrder("releve_nr");
  if (hab.goBottom().isOk() && !hab.eof()) {
    base = static_cast<long>(hab.getDouble("RELEVE_NR"));
  } else if (const GLOBAL* g = OGLOBAL(); g && !g->aDbfSels.empty()) {
    base = std::max(0L, g->aDbfSels.front().rangeMin - 1);
  }
  // Every relevé of the file must get a number before anything is written.
  const long last = lastNumber(base);
  if (last > kHighestReleve) {
    ui().stop("The releves of this file would be numbered up to " + std::to_string(last) + ", past the highest releve number " +
              std::to_string(kHighestReleve) + ". Nothing has been imported");
    return false;
  }
  // lastNumber has already read through the data, so the file must be rewound before the writing
  // pass.
  startData();
  // The data lines: the file's lines but those of the codes and labels, ten to a line.
  progress.setTotal(std::max(1L, static_cast<long>(m_file->count()) - static_cast<long>(oSpecies.size() / 10) -
                                     static_cast<long>(aLabels.size() / 10)));
  std::map<double, std::string> codes;
  for (const CornellValue& v : aCover)
    codes[v.value] = v.code;
  TCOVER presence(scaleList());
  presence.Set(kPresenceScale);
  const std::string firstCode = presence.aCode().empty() ? std::string("x") : presence.aCode().front();
  // A field index counted from zero: parameter 2 gives 2 + 3 - 1 = 4. The -1 for parameter 1 marks
  // cover values, which go to COVER_CODE.
  const int valueField = parameter == 1 ? -1 : parameter + kParameterOffset - 1;
  const bool layerField = abu.fieldIndex("LAYER") >= 0;
  TADMIN* admin = OADMIN();
  long previous = -1, current = base;
  std::set<std::pair<int, int>> seen;
  std::string line;
  for (long step = 1; m_file->next(line); ++step) {
    progress.set(step);
    long fileNr = 0;
    // A line without a readable number, or with number 0, ends the data. lastNumber stops on the
    // same test, so both passes number alike.
    if (!oFormat.releveNumber(line, fileNr) || fileNr == 0)
      break;
    if (fileNr != previous) {
      // Each change of number starts a relevé; a number out of order follows the last one.
      const long wanted = base + fileNr;
      const long number = releveNumber(base, fileNr, current);
      if (number != wanted)
        ImportSession::log(releveKey(number), "Releve " + std::to_string(fileNr) + " of the file is out of order, imported as " +
                                                  std::to_string(number));
      hab.appendBlank();
      hab.putDouble("RELEVE_NR", static_cast<double>(number));
      hab.putString("COVERSCALE", cScale);
      // Labels go by the relevé's number in the file, from 1, not by the number it is given here.
      // Beyond the last label the text is empty.
      const std::string label = static_cast<size_t>(fileNr) <= aLabels.size() ? xbase_text::trim(aLabels[fileNr - 1]) : "";
      if (labelField == kRemarksLabelField) {
        hab.putString("REMARKS", codepage::ansiToOem("Orig. relev\xE9 nr: " + label));
      } else if (labelField > 0 && static_cast<size_t>(labelField) <= hab.fields().size() &&
                 hab.fields()[static_cast<size_t>(labelField - 1)].type == 'C') {
        hab.putString(labelField - 1, codepage::ansiToOem(label));
      }
      hab.commit();
      if (admin)
        admin->Append(number);
      previous = fileNr;
      current = number;
      seen.clear();
    }
    for (const CornellField& f : oFormat.couplets(line)) {
      double species = 0, value = 0;
      bool ok = true;
      if (!cornellNumber(f.species, species, ok) || !cornellNumber(f.value, value, ok))
        continue;
      const size_t row = static_cast<size_t>(species);
      // The file refers to species by their row in oSpecies, from 1. Rows without a positive
      // database number are passed over without a log entry.
      if (row == 0 || row > oSpecies.size() || oSpecies[row - 1].number <= 0)
        continue;
      const CornellSpeciesRow& s = oSpecies[row - 1];
      const int layer = lLayers ? (s.layer > 0 ? s.layer : defaultLayer) : 0;
      // Duplicates are judged on database number and layer, so two file species matched to one
      // number clash, while one species in layers 1 and 2 gives two records.
      if (!seen.insert({s.number, layer}).second) {
        ImportSession::log(releveKey(current), (s.name.empty() ? s.code : s.name) +
                                                   " found more than once (first occurence is imported)");
        continue;
      }
      abu.appendBlank();
      abu.putDouble("RELEVE_NR", static_cast<double>(current));
      abu.putDouble("SPECIES_NR", s.number);
      if (layerField)
        abu.putDouble("LAYER", layer);
      if (valueField < 0) {
        abu.putString("COVER_CODE", oCoverScale.SaveCode(codeOf(codes, value)));
      } else {
        abu.putString("COVER_CODE", oCoverScale.SaveCode(firstCode));
        if (valueField < static_cast<int>(abu.fields().size())) {
          const DbfField& def = abu.fields()[static_cast<size_t>(valueField)];
          const TableStatus status = def.type == 'N' || def.type == 'F'
                                         ? abu.putDouble(valueField, value)
                                         : abu.putString(valueField, xbase_text::trim(f.value));
          // A value the field refuses is logged, but the record stays with its presence code.
          if (!status.isOk())
            ImportSession::log(releveKey(current),
                               "Input error field '" + def.name + "' (" + status.message() + ")");
        }
      }
      abu.commit();
    }
  }
  return true;
}

void CORNELL::startData()
{
  m_file->rewind();
  oFormat.New();
  oFormat.Scan(m_file.get());
}

// Repeats the numbering loop of importLines without writing and returns the last number it would
// give, or base when there are no data lines. A change to the numbering or the stopping test must
// be made in both.
long CORNELL::lastNumber(long base)
{
  startData();
  long previous = -1, current = base;
  std::string line;
  while (m_file->next(line)) {
    long fileNr = 0;
    if (!oFormat.releveNumber(line, fileNr) || fileNr == 0)
      break;
    if (fileNr != previous)
      current = releveNumber(base, fileNr, current);
    previous = fileNr;
  }
  return current;
}

void CORNELL::updateShadow()
{
  FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  if (!m_shadow->isOpen() && !m_shadow->open())
    return;
  const std::string order = list ? list->order() : std::string();
  for (const CornellSpeciesRow& row : oSpecies) {
    if (row.number <= 0)
      continue;
    const std::string code = codepage::upper(row.code);
    // With layers the list is searched on the first seven characters, yet the shadow table gets
    // the full code.
    const std::string key = xbase_text::trimRight(lLayers ? code.substr(0, std::min<size_t>(code.size(), 7)) : code);
    bool held = false;
    if (list && list->setOrder("lettercode").isOk()) {
      list->seek(key);
      held = list->found();
    }
    // Without a list, or when its lettercode order cannot be set, no code counts as held and all
    // matched species are added.
    if (!held)
      m_shadow->add(code, row.number);
  }
  if (list)
    list->setOrder(order);
}
