#include "foundation/log/errors.h"

#include <cstdio>
#include <fstream>

#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/office/write2excel.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

constexpr const char* kAlias = "errorlog";

ErrorLogViewFactory& viewFactory()
{
  static ErrorLogViewFactory factory;
  return factory;
}

std::function<void(long)>& searchFunction()
{
  static std::function<void(long)> search;
  return search;
}

ERRORS* g_log = nullptr;
std::unique_ptr<ERRORS> g_ownLog;

WorkArea* logArea() { return Workspace::instance().area(kAlias); }

// yyyymmdd shown as 9999/99/99.
std::string slashedDate(const std::string& d)
{
  const std::string s = xbase_text::padRight(d, 8);
  return s.substr(0, 4) + "/" + s.substr(4, 2) + "/" + s.substr(6, 2);
}

std::string typeText(int type)
{
  std::string t = std::to_string(type);
  return t.size() < 3 ? std::string(3 - t.size(), ' ') + t : t;
}

} // namespace

ERRORS* OERRORS()
{
  if (!g_log) {
    g_ownLog = std::make_unique<ERRORS>(OGLOBAL() ? OGLOBAL()->cTempDir : std::string());
    g_log = g_ownLog.get();
  }
  return g_log;
}

void setOERRORS(ERRORS* log) { g_log = log; }

bool LMFVERSION()
{
  const WorkArea* hab = Workspace::instance().area("hab");
  if (!hab)
    return false;
  for (const char* name : {"FGR", "BEGR_TYPE", "BEHEER1", "BEHEER2", "PQ_NR", "STARTJAAR"})
    if (hab->fieldIndex(name) < 0)
      return false;
  return true;
}

void ERRORS::setViewFactory(ErrorLogViewFactory factory) { viewFactory() = std::move(factory); }
void ERRORS::setSearch(std::function<void(long)> search) { searchFunction() = std::move(search); }

// Without a temporary folder the log has no file: it is never made in the current folder.
ERRORS::ERRORS(const std::string& tempDir)
  : cFile(tempDir.empty() ? std::string() : paths::withSlash(tempDir) + "errlog")
{
}

// The log table stays in the workspace, which closes every area at the end
// of the run; the log may outlive the workspace at exit.
ERRORS::~ERRORS() = default;

bool ERRORS::createTable()
{
  Workspace& ws = Workspace::instance();
  ws.close(kAlias);
  m_fullMessages.clear();
  if (cFile.empty() || cFile.front() != '/')
    return false;
  const std::string path = cFile + ".dbf";
  std::remove(path.c_str());
  std::vector<DbfField> fields = {{"RELEVE_NR", 'C', 6, 0}};
  if (lLmfVersion)
    fields.insert(fields.end(), {{"PQ_NR", 'C', 15, 0}, {"DATE", 'C', 8, 0}, {"TYPE", 'N', 3, 0},
                                 {"MESSAGE", 'C', 200, 0}});
  else
    fields.insert(fields.end(), {{"MESSAGE", 'C', 200, 0}, {"EXTRA", 'C', 10, 0}});
  if (!WorkArea::create(path, fields).isOk())
    return false;
  TableStatus status;
  return ws.open(path, kAlias, {false, false}, status) != nullptr;
}

void ERRORS::Open()
{
  lLmfVersion = LMFVERSION();
  nRow = 0;
  if (oWnd) {
    std::unique_ptr<ErrorLogView> old = std::move(oWnd);
    old->end();
  }
  lOpen = createTable();
  if (!lOpen) {
    ui().alert("Unable to create the message log " +
               (cFile.empty() ? std::string("(there is no temporary folder)") : cFile + ".dbf"));
    return;
  }
  nErr = 0;
  if (viewFactory())
    oWnd = viewFactory()(*this);
  if (oWnd)
    oWnd->setCount("Messages: 0");
}

void ERRORS::Reopen()
{
  TableStatus status;
  lOpen = Workspace::instance().open(cFile + ".dbf", kAlias, {false, false}, status) != nullptr;
}

void ERRORS::Write(const std::string& releveNr, const std::string& message, const std::optional<std::string>& third,
                   const std::optional<std::string>& fourth, std::optional<int> fifth)
{
  WorkArea* area = logArea();
  if (!lOpen || !area)
    return;
  ++nErr;
  if (oWnd)
    oWnd->setCount("Messages: " + std::to_string(nErr));
  if (!area->appendBlank().isOk())
    return;
  area->putString("RELEVE_NR", releveNr);
  // The message is program text already; the log keeps it as it is.
  const std::string& text = message;
  area->putString("MESSAGE", text);
  // The table keeps 200 characters; the text save and print show the whole message.
  const int width = area->fields()[static_cast<size_t>(area->fieldIndex("MESSAGE"))].length;
  if (static_cast<int>(xbase_text::trimRight(text).size()) > width)
    m_fullMessages[area->recno()] = xbase_text::trimRight(text);
  if (lLmfVersion && third && fourth && fifth) {
    area->putString("PQ_NR", *third);
    area->putString("DATE", *fourth);
    area->putDouble("TYPE", *fifth);
  } else if (third && area->fieldIndex("EXTRA") >= 0) {
    area->putString("EXTRA", *third);
  }
  area->commit();
  if (oWnd)
    oWnd->refresh(area->recCount() - 1);
  ui().processEvents();
}

void ERRORS::Close(bool reset)
{
  if (reset)
    nErr = 0;
  if (nErr == 0) {
    if (oWnd) {
      std::unique_ptr<ErrorLogView> view = std::move(oWnd);
      view->end();
    }
    CloseDatabase();
    return;
  }
  if (oWnd)
    oWnd->refresh(0);
}

void ERRORS::Search_(size_t row)
{
  const std::vector<ErrorLine> lines = Lines();
  if (row < lines.size() && searchFunction())
    searchFunction()(static_cast<long>(xbase_text::val(lines[row].releveNr)));
}

std::vector<ErrorLine> ERRORS::Lines() const
{
  std::vector<ErrorLine> lines;
  WorkArea* area = logArea();
  if (!area)
    return lines;
  const uint32_t keep = area->recno();
  for (uint32_t r = 1; r <= area->recCount(); ++r) {
    area->goTo(r);
    ErrorLine line;
    line.releveNr = area->getString("RELEVE_NR");
    const auto full = m_fullMessages.find(r);
    line.message = full != m_fullMessages.end() ? full->second : xbase_text::trimRight(area->getString("MESSAGE"));
    if (area->fieldIndex("EXTRA") >= 0)
      line.extra = xbase_text::trimRight(area->getString("EXTRA"));
    if (area->fieldIndex("PQ_NR") >= 0) {
      line.pqNr = area->getString("PQ_NR");
      line.date = area->getString("DATE");
      line.type = static_cast<int>(area->getDouble("TYPE"));
    }
    lines.push_back(std::move(line));
  }
  if (keep >= 1 && keep <= area->recCount())
    area->goTo(keep);
  return lines;
}

std::vector<std::string> ERRORS::TextLines() const
{
  std::vector<std::string> out;
  for (const ErrorLine& l : Lines()) {
    if (lLmfVersion)
      out.push_back("[" + l.releveNr + ", " + l.pqNr + ", " + slashedDate(l.date) + "] [" + typeText(l.type) + "] " +
                    xbase_text::trim(l.message));
    else
      out.push_back("[" + l.releveNr + "] " + xbase_text::trim(l.message));
  }
  return out;
}

bool ERRORS::SaveText(const std::string& file) const
{
  std::ofstream out(paths::toDisk(file), std::ios::binary | std::ios::trunc);
  for (const std::string& line : TextLines())
    out << line << "\r\n";
  out.close();
  if (out)
    return true;
  ui().alert("Unable to save the message log to " + file);
  return false;
}

std::string ERRORS::SpreadsheetText() const
{
  std::string text;
  if (lLmfVersion)
    text = "Opnamenr.\tPQ-nr.\tDatum\tType fout\tOpmerking\r\n";
  for (const ErrorLine& l : Lines()) {
    // The workbook writer takes program text as it is; a conversion to the
    // OEM code page here would garble every accented letter in the sheet.
    const std::string message = xbase_text::trim(l.message);
    if (lLmfVersion)
      text += l.releveNr + "\t" + l.pqNr + "\t" + slashedDate(l.date) + "\t" + std::to_string(l.type) + "\t" + message;
    else
      text += l.releveNr + "\t" + message;
    text += "\r\n";
  }
  return text;
}

bool ERRORS::SaveTable(const std::string& file) const
{
  constexpr size_t kRemarksWidth = 120;
  const std::vector<DbfField> fields = {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', kRemarksWidth, 0}, {"EXTRA", 'C', 10, 0}};
  std::unique_ptr<WorkArea> out;
  TableStatus status = WorkArea::create(file, fields);
  if (status.isOk())
    out = WorkArea::open(file, "tmperror", {false, false}, status);
  // The monitoring layout goes over by position: number, PQ number, date.
  size_t cut = 0;
  bool ok = out != nullptr;
  for (const ErrorLine& l : ok ? Lines() : std::vector<ErrorLine>()) {
    const std::string remark = lLmfVersion ? l.pqNr : l.message;
    cut += remark.size() > kRemarksWidth ? 1 : 0;
    ok = ok && out->appendBlank().isOk() && out->putDouble(0, xbase_text::val(l.releveNr)).isOk() &&
         out->putString(1, remark).isOk() && out->putString(2, lLmfVersion ? l.date : l.extra).isOk();
  }
  ok = out && out->close().isOk() && ok;
  if (!ok) {
    ui().alert("Unable to save the message log to " + file + (status.isOk() ? std::string() : "\r\n" + status.message()));
    return false;
  }
  if (cut > 0)
    ui().info(std::to_string(cut) + (cut == 1 ? " message was" : " messages were") + " cut to " +
              std::to_string(kRemarksWidth) + " characters in " + file + "; save the log as text to keep them whole");
  return true;
}

void ERRORS::Save2File()
{
  const std::string file = GETFILE("Text files (*.txt) |*.txt|Dbase files (*.dbf) |*.dbf|Excel files (*.xls) |*.xls|",
                                   "Save message log as...");
  if (file.empty())
    return;
  WaitCursor wait;
  const std::string ext = codepage::lower(paths::extension(file));
  if (ext == ".dbf")
    SaveTable(file);
  else if (ext == ".xls")
    WRITE2EXCEL(file, SpreadsheetText());
  else
    SaveText(file);
}

void ERRORS::CloseDatabase(bool keep)
{
  if (lOpen || logArea())
    Workspace::instance().close(kAlias);
  lOpen = false;
  if (!keep)
    std::remove((cFile + ".dbf").c_str());
}

void ERRORS::SetFocus()
{
  if (oWnd)
    oWnd->setFocus();
}

ErrorBatch::~ErrorBatch()
{
  if (ERRORS* log = OERRORS(); log && m_opened)
    log->Close();
}

void ErrorBatch::write(const std::string& key, const std::string& message)
{
  ERRORS* log = OERRORS();
  if (!log)
    return;
  if (!log->lOpen) {
    log->Open();
    m_opened = log->lOpen;
  }
  log->Write(key, message);
}
