#include "export/exp_header.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "export/export_rows.h"
#include "export/header_cornell.h"
#include "foundation/files/aside_file.h"
#include "foundation/files/file_functions.h"
#include "foundation/settings/global.h"
#include "foundation/files/option_slots.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/office/write2excel.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "releves/selection.h"
#include "releves/selection_walker.h"

namespace {

// Option slots (1-based) of the header-data export.
constexpr size_t kFolderSlot = 1;
constexpr size_t kFileSlot = 2;
constexpr size_t kStructureSlot = 3;
constexpr size_t kExcludeSlot = 4;
constexpr size_t kFormatSlot = 5;

constexpr const char* kEol = "\r\n";
constexpr const char* kTab = "\t";
// Widths of the remarks: the fixed-width column, and the delimited value and table field.
constexpr int kFixedRemarks = 500;
constexpr int kLongRemarks = 2000;
// A dBase character field holds at most 254 characters, and outside readers
// take its length from one byte only. The dBase file therefore keeps a long
// text in 8 fields of 254 (REMARKS, REMARKS_2 ... REMARKS_8). Readers drop
// the blanks at both ends of a value, so pieces are cut between two
// characters that are not blanks: the pieces joined as read give the text.
constexpr size_t kPieceLength = 254;
constexpr int kPieces = 8;
// The running number of a fixed-width line, and the column its first field starts in.
constexpr size_t kNumberWidth = 5;
constexpr int kFirstColumn = 6;
constexpr int kReleveNrPosition = 1;

using Kind = HeaderColumn::Kind;

// What one run writes: the format's text rules and its columns.
struct HeaderRun
{
  HeaderExportOptions options;
  std::vector<HeaderColumn> columns;
  bool juice = false;
  std::string path;
  ReleveRemarks remarks;

  bool wantsRemarks() const
  {
    return std::any_of(columns.begin(), columns.end(), [](const HeaderColumn& c) { return c.kind == Kind::Remarks; });
  }

  bool delimited() const { return options.format != HeaderExportOptions::Fixed; }
  const std::string& delimiter() const { return options.delimiter; }
};

// One field of one relevé in a text line (ANSI).
std::string textValue(const HeaderRun& run, const HeaderColumn& column, const WorkArea& hab, int count)
{
  std::string value;
  if (column.kind == Kind::Remarks && hab.fieldIndex(column.name) >= 0) {
    // A delimited value is trimmed afterwards: it is only cut, not padded.
    value = export_rows::collapseBlanks(run.remarks.of(hab));
    value = run.delimited() ? xbase_text::left(value, kLongRemarks) : xbase_text::padRight(value, kFixedRemarks);
  } else {
    value = export_rows::headerValue(column, hab, count);
  }
  value = export_rows::oneLine(codepage::oemToAnsi(value));
  if (!run.delimited())
    return value;
  value = xbase_text::replaceAll(xbase_text::trim(value), ".", run.options.decimal);
  return export_rows::withoutDelimiter(value, run.delimiter());
}

std::string textLine(const HeaderRun& run, long running, const WorkArea& hab, int count)
{
  std::string line = run.delimited() ? std::to_string(running) : export_rows::fixed(running, kNumberWidth, 0);
  for (const HeaderColumn& column : run.columns) {
    if (run.delimited())
      line += run.delimiter();
    line += textValue(run, column, hab, count);
  }
  return line + kEol;
}

// The structure file: the start column and label of each field of the fixed-width line.
bool writeStructure(const HeaderRun& run, const std::string& path)
{
  AsideFile file(path);
  if (!file.isOpen())
    return false;
  std::ostream& out = file.stream();
  out << export_rows::fixed(1, 4, 0) << "  Table number" << kEol;
  int column = kFirstColumn;
  for (size_t i = 0; i < run.columns.size(); ++i) {
    const HeaderColumn& c = run.columns[i];
    const std::string label = run.juice && i == 0 ? std::string("Releve number") : c.label;
    out << export_rows::fixed(column, 4, 0) << "  " << label << kEol;
    column += c.kind == Kind::Remarks ? kFixedRemarks : c.width();
  }
  return file.commit();
}

bool longText(const HeaderColumn& c) { return c.kind == Kind::Remarks || c.type == 'M'; }

// The table fields a column takes: a long text in the dBase file takes its pieces.
int fieldsOf(const HeaderRun& run, const HeaderColumn& c)
{
  return run.options.format == HeaderExportOptions::Dbase && longText(c) ? kPieces : 1;
}

// The name of piece n (1-based) of a long text: the field's own name, then
// the name cut to 8 followed by "_" and the piece number.
std::string pieceName(const std::string& name, int n)
{
  return n == 1 ? name : name.substr(0, 8) + "_" + std::to_string(n);
}

// The fields of the dBase and Cornell tables; the Cornell table leads with the relevé number.
std::vector<DbfField> tableFields(const HeaderRun& run)
{
  std::vector<DbfField> fields;
  if (run.options.format == HeaderExportOptions::Cornell)
    fields.push_back({"_REL_NR_", 'N', 6, 0});
  for (const HeaderColumn& c : run.columns) {
    DbfField f{c.name, c.type, std::max(1, c.length), c.decimals};
    if (longText(c)) {
      f.type = 'C';
      f.length = kLongRemarks;
    } else if (c.kind == Kind::Grid) {
      f.type = 'N';
      f.length = export_rows::kGridWidth;
      f.decimals = export_rows::kGridDecimals;
    }
    const int pieces = fieldsOf(run, c);
    if (pieces == 1) {
      fields.push_back(f);
      continue;
    }
    for (int n = 1; n <= pieces; ++n)
      fields.push_back({pieceName(c.name, n), 'C', static_cast<int>(kPieceLength), 0});
  }
  return fields;
}

// Puts `text` into `pieces` fields from `field` on, each taking its length.
void putPieces(WorkArea& tmp, int field, int pieces, const std::string& text)
{
  if (pieces == 1) {
    tmp.putString(field, text);
    return;
  }
  const std::string whole = xbase_text::trimRight(xbase_text::left(text, kLongRemarks));
  size_t from = 0;
  for (int n = 0; n < pieces && from < whole.size(); ++n) {
    size_t end = std::min(whole.size(), from + kPieceLength);
    while (end < whole.size() && end > from + 1 && (whole[end - 1] == ' ' || whole[end] == ' '))
      --end;
    // A piece of blanks and one-letter words is cut where it is full.
    if (end == from + 1 && whole.size() > end)
      end = std::min(whole.size(), from + kPieceLength);
    tmp.putString(field + n, whole.substr(from, end - from));
    from = end;
  }
}

void appendRecord(const HeaderRun& run, WorkArea& tmp, const WorkArea& hab, long releveNr, int count)
{
  tmp.appendBlank();
  int at = 0;
  if (run.options.format == HeaderExportOptions::Cornell)
    tmp.putDouble(at++, static_cast<double>(releveNr));
  for (const HeaderColumn& c : run.columns) {
    const int field = at;
    const int pieces = fieldsOf(run, c);
    at += pieces;
    const int source = hab.fieldIndex(c.name);
    // A blank number or date stays blank in the table.
    if (source >= 0 && c.kind != Kind::Remarks && hab.fields()[static_cast<size_t>(source)].type != 'C' &&
        hab.isBlank(source))
      continue;
    if (c.kind == Kind::SpeciesCount && source < 0)
      tmp.putDouble(field, count);
    else if (source < 0)
      tmp.putString(field, export_rows::headerValue(c, hab, count));
    else if (c.kind == Kind::Grid)
      tmp.putDouble(field, hab.getDouble(source) * 1000);
    else if (c.kind == Kind::Remarks)
      putPieces(tmp, field, pieces, run.remarks.of(hab));
    else
      putPieces(tmp, field, pieces, hab.getString(source));
  }
  tmp.commit();
}

// The Cornell file from the collected table: the user defines the variables, then the file is written.
bool writeCornell(const HeaderRun& run, WorkArea& tmp, Meter& progress)
{
  const std::vector<std::vector<std::string>> values = header_cornell::collectValues(tmp, progress);
  if (progress.cancelled())
    return false;
  std::vector<HeaderVariableField> fields;
  for (size_t i = 0; i < run.columns.size(); ++i) {
    const DbfField& f = tmp.fields()[i + 1];
    fields.push_back({run.columns[i].label, run.columns[i].name, f.type, f.length, f.decimals,
                      i < values.size() ? values[i] : std::vector<std::string>{}});
  }
  const std::optional<std::vector<HeaderVariable>> definitions = runHeaderVariablesDialog(fields);
  if (!definitions)
    return false;
  progress.setText("Writing Cornell file...");
  const std::optional<std::vector<std::string>> labels = NODOUBLE(*definitions);
  if (!labels)
    return false;
  return header_cornell::write(run.path, tmp, *definitions, *labels, progress);
}

// Walks the selection; `visit` gets each relevé that is written, with its species count.
bool walkReleves(HeaderRun& run, Meter& progress,
                 const std::function<void(const WorkArea& hab, long releveNr, int count)>& visit)
{
  const SELECTION* selection = OSELECT();
  const long selected = selection ? selection->count() : 0;
  const bool remarks = run.wantsRemarks();
  SelectionWalker walker(&progress);
  return walker.walkFound([&](const SelectedReleve& row, WorkArea& hab, WorkArea& abu, bool first) {
    if (first && remarks)
      run.remarks.prepare(selected);
    const int count = export_rows::speciesCount(abu, row.releveNr);
    if (run.options.excludeEmpty && count == 0)
      return;
    visit(hab, row.releveNr, count);
  });
}

bool exportText(HeaderRun& run, Meter& progress)
{
  std::string text;
  long running = 0;
  const bool completed = walkReleves(run, progress, [&](const WorkArea& hab, long, int count) {
    text += textLine(run, ++running, hab, count);
  });
  if (run.options.format == HeaderExportOptions::Spreadsheet) {
    if (!completed)
      return false;
    std::string head = "Table number";
    for (const HeaderColumn& c : run.columns)
      head += kTab + c.label;
    return WRITE2EXCEL(run.path, head + kEol + text);
  }
  bool written = false;
  {
    AsideFile out(run.path);
    if (out.isOpen()) {
      out.stream() << text;
      written = completed && out.commit();
    }
  }
  // The structure file is written also after a cancel: only the data file goes.
  const std::string structure = xbase_text::trim(run.options.structureFile);
  if (!structure.empty())
    writeStructure(run, PROPERDIR(run.options.folder) + structure);
  return written;
}

bool exportTable(HeaderRun& run, Meter& progress)
{
  const bool dbase = run.options.format == HeaderExportOptions::Dbase;
  const GLOBAL* g = OGLOBAL();
  const std::string tablePath =
      dbase ? run.path + ".dbf" : paths::withSlash(paths::fromDos(g ? g->cTempDir : std::string())) + "temp.dbf";
  // The dBase file is built under a temporary name and takes its own only when complete.
  const std::string building = dbase ? tablePath + ".part" : tablePath;
  TableStatus status = WorkArea::create(building, tableFields(run));
  std::unique_ptr<WorkArea> tmp = status ? WorkArea::open(building, "tmp", {false, false}, status) : nullptr;
  if (!tmp) {
    std::remove(building.c_str());
    ui().stop("Unable to open " + codepage::upper(dbase ? tablePath : building));
    return false;
  }
  bool done = walkReleves(run, progress, [&](const WorkArea& hab, long releveNr, int count) {
    appendRecord(run, *tmp, hab, releveNr, count);
  });
  if (done && !dbase)
    done = writeCornell(run, *tmp, progress);
  tmp->close();
  tmp.reset();
  if (done && dbase) {
    std::error_code error;
    std::filesystem::rename(building, tablePath, error);
    if (!error)
      return true;
    ui().stop("Unable to open " + codepage::upper(tablePath));
  }
  std::remove(building.c_str());
  return done && !dbase;
}

} // namespace

HeaderExportOptions HeaderExportOptions::fromInfo(const std::vector<XbValue>& info)
{
  using namespace option_slots;
  HeaderExportOptions o;
  o.folder = xbase_text::trim(text(info, kFolderSlot));
  o.file = xbase_text::trim(text(info, kFileSlot, o.file));
  o.structureFile = xbase_text::trim(text(info, kStructureSlot));
  o.excludeEmpty = flag(info, kExcludeSlot, o.excludeEmpty);
  o.format = number(info, kFormatSlot, o.format);
  if (const GLOBAL* g = OGLOBAL()) {
    if (!g->cDelimiter.empty())
      o.delimiter = g->cDelimiter;
    if (!g->cDecimal.empty())
      o.decimal = g->cDecimal;
  }
  return o;
}

void HeaderExportOptions::toInfo(std::vector<XbValue>& info) const
{
  using option_slots::put;
  put(info, kFolderSlot, XbValue::text(folder));
  put(info, kFileSlot, XbValue::text(file));
  put(info, kStructureSlot, XbValue::text(structureFile));
  put(info, kExcludeSlot, XbValue::logical(excludeEmpty));
  put(info, kFormatSlot, XbValue::number(format));
}

bool EXP_HEADER(Meter& progress, HeaderExportOptions options, const DictGroup& fields, std::vector<int> picked,
                bool juice)
{
  if (juice) {
    options.format = HeaderExportOptions::Fixed;
    if (picked.empty() || picked.front() != kReleveNrPosition)
      picked.insert(picked.begin(), kReleveNrPosition);
  }
  // The spreadsheet is the delimited text with tabs and decimal points; the
  // program's own format choice is left as it was.
  if (options.format == HeaderExportOptions::Spreadsheet) {
    options.delimiter = kTab;
    options.decimal = ".";
  }
  HeaderRun run{options, export_rows::pickedColumns(fields, picked), juice, {}, {}};
  const std::string folder = PROPERDIR(options.folder);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string name = xbase_text::trim(options.file);
  run.path = folder + (options.format == HeaderExportOptions::Dbase ? paths::replaceExtension(name, "") : name);
  const bool text = options.format <= HeaderExportOptions::Delimited;
  progress.setText(options.format == HeaderExportOptions::Cornell ? "Collecting header data..."
                                                                  : "Writing header data...");
  return text ? exportText(run, progress) : exportTable(run, progress);
}
