#pragma once
// The pieces every fixed-width and matrix text export shares: numbers as Str writes them, the relevé and its species rows, the species list and the message log.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "foundation/files/aside_file.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"

class WorkArea;

namespace text_export {

// Str(value, width, decimals): right-aligned, rounded half away from zero,
// `width` asterisks when the number does not fit.
std::string str(double value, int width, int decimals = 0);
// A whole number as text without blanks.
std::string number(long value);
// Right-aligned in `width`; a longer text keeps its first `width` characters.
std::string padLeft(const std::string& text, size_t width);
// Left-aligned in `width`, cut to it.
std::string padRight(const std::string& text, size_t width);
// The ordinal class 0 to 9 of a percentage by the global percentage-to-ordinal table.
int ordinalClass(double percentage);
// The folder normalised, followed by the right-trimmed file name.
std::string outputPath(const std::string& folder, const std::string& file);
// Makes the folder of an output file when it is missing.
void makeFolderOf(const std::string& path);
// The output file at `path` (written aside until committed), its folder
// made first; nullptr, after the user was told, when it cannot be created.
std::unique_ptr<AsideFile> createOutput(const std::string& path);
// Collects with `writer` (a cancel ends the collection) and writes the whole
// file at `path` from what was collected; the path written, empty when the
// file could not be made.
template <class Writer>
std::string writeCollected(Meter& progress, Writer& writer, const std::string& path)
{
  const std::unique_ptr<AsideFile> out = createOutput(path);
  if (!out)
    return {};
  writer.collect(progress);
  writer.write(out->stream(), progress);
  return out->commit() ? path : std::string();
}
// The number of entries of the selected-relevé set.
long selectedCount();

// The largest selection the matrix programs take.
constexpr long kMaxMatrixReleves = 2044;
// Refuses a selection larger than the program takes, naming the program;
// true when the selection may be exported.
bool checkMatrixSize(const std::string& program);

// Moves the open database's header table to a relevé; false when it is absent.
bool seekReleve(long releveNr);
// Visits the species rows of a relevé in the species table, in the order of
// its relevé index (species number, then layer), with the table on the row.
// Returns the number of rows.
long forEachSpeciesRow(long releveNr, const std::function<void(WorkArea& abu)>& visit = {});
// A field of the current row of `area` as stored; empty when the table lacks it.
std::string storedField(const WorkArea& area, const std::string& name);
bool hasField(const WorkArea& area, const std::string& name);
// The cover-scale list of the program (the first popup list).
const CoverScaleList& coverScales();
// The relevé's COVERSCALE as stored.
std::string scaleCode(const WorkArea& hab);

// A species of the current species list as the exports write it (stored bytes).
struct ListTaxon
{
  std::string shortName;   // SHORTNAME with its trailing blanks
  std::string letterCode;  // LETTERCODE as stored
};

// Looks species up in the current species list by number, remembering the answers of one run.
class SpeciesLookup
{
public:
  std::optional<ListTaxon> find(int number);
  // The valid number of a synonym; the number itself otherwise.
  int validNumber(int number);
  // Whether the list records layers, and the name extension of a layer.
  bool hasLayers() const;
  std::string extension(int layer) const;

private:
  std::unordered_map<int, std::optional<ListTaxon>> m_taxa;
  std::unordered_map<int, int> m_valid;
};

// The message log of one export: opened with the first message, closed at
// the end (a log without messages closes itself).
class RunLog
{
public:
  RunLog() = default;
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  void write(long releveNr, const std::string& message);
  // Opens the log for shared code that writes only into an open log.
  void open();

private:
  bool m_opened = false;
};

// Stores `value` in the numeric field `name` of the current record when it
// fits the field's width and decimals. A value too wide is named in the
// message log under the relevé and leaves the field empty. False when it was too wide.
bool putFitting(WorkArea& area, const std::string& name, double value, long releveNr, RunLog& log);

// A meter that passes everything to another and can also be told to stop,
// so a walk ends early without that counting as the user's cancel.
class StoppableMeter : public Meter
{
public:
  explicit StoppableMeter(Meter& inner) : m_inner(inner) {}
  void setTotal(long total) override { m_total = total; m_inner.setTotal(total); }
  void set(long position) override { m_inner.set(position); }
  void setText(const std::string& text) override { m_inner.setText(text); }
  bool cancelled() const override { return m_stopped || m_inner.cancelled(); }
  void cancel() override { m_inner.cancel(); }
  // Ends the walk and moves the progress to its total.
  void stop()
  {
    m_stopped = true;
    m_inner.set(m_total);
  }
  bool userCancelled() const { return m_inner.cancelled(); }

private:
  Meter& m_inner;
  long m_total = 0;
  bool m_stopped = false;
};

} // namespace text_export
