#pragma once
// The message log of one batch operation: a work table in the temporary folder shown in a window while the batch runs.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ERRORS;

// One logged message as the window and the saved files show it.
struct ErrorLine
{
  std::string releveNr;  // as stored (6 characters)
  std::string message;   // right-trimmed
  std::string extra;     // standard layout
  std::string pqNr;      // monitoring layout: PQ_NR, DATE (yyyymmdd) and TYPE
  std::string date;
  int type = 0;
};

// The log window as the logic drives it; the GUI installs a factory.
class ErrorLogView
{
public:
  virtual ~ErrorLogView() = default;
  // The message bar's count text ("Messages: n").
  virtual void setCount(const std::string& text) = 0;
  // Reloads the grid and moves to row `row` (0-based).
  virtual void refresh(size_t row) = 0;
  // Ends the window; the window's closing runs ERRORS::CloseDatabase.
  virtual void end() = 0;
  virtual void setFocus() = 0;
};
using ErrorLogViewFactory = std::function<std::unique_ptr<ErrorLogView>(ERRORS& log)>;

class ERRORS
{
public:
  // New: the log table is `tempDir` + "errlog".
  explicit ERRORS(const std::string& tempDir);
  ~ERRORS();

  // Appends a message while the log is open. The message is program text
  // (ANSI): a caller that quotes table text converts it first, once, so the
  // log converts nothing. `third` to `fifth` fill PQ_NR,
  // DATE and TYPE in the monitoring layout when all are given; otherwise a
  // `third` value goes into EXTRA.
  void Write(const std::string& releveNr, const std::string& message, const std::optional<std::string>& third = {},
             const std::optional<std::string>& fourth = {}, std::optional<int> fifth = {});
  // Creates the log table (the monitoring layout when the open header table
  // has its fields) and the window.
  void Open();
  void Reopen();
  // Ends the batch: an empty log closes its window, a log with messages stays on screen.
  void Close(bool reset = false);
  // Shows the relevé of the current message through the installed search.
  void Search_(size_t row);
  // Asks for a file and saves the log as text, table or spreadsheet by its extension.
  void Save2File();
  // Writes the log as text with CR LF line ends (the format of the text file
  // and of printing), each message whole. A failure is reported.
  bool SaveText(const std::string& file) const;
  // Writes the log as a table; a failure is reported, and so are messages
  // cut to the table's field.
  bool SaveTable(const std::string& file) const;
  // The tab-separated spreadsheet text of the log.
  std::string SpreadsheetText() const;
  // The lines printed or saved as text, one per message.
  std::vector<std::string> TextLines() const;
  // Detaches the window, closes the log table and, unless kept, erases it.
  void CloseDatabase(bool keep = false);
  void SetFocus();

  // Every message of the log table in record order.
  std::vector<ErrorLine> Lines() const;

  int nErr = 0;
  size_t nRow = 0;
  std::string cFile;
  bool lOpen = false;
  bool lLmfVersion = false;
  std::unique_ptr<ErrorLogView> oWnd;

  // Installed by the GUI: makes the log window.
  static void setViewFactory(ErrorLogViewFactory factory);
  // Installed by the relevé tools: shows a relevé by number.
  static void setSearch(std::function<void(long)> search);

private:
  bool createTable();

  // Messages longer than the MESSAGE field, whole, by record number.
  std::map<uint32_t, std::string> m_fullMessages;
};

// The message log of the run (made on first use in the global object's
// temporary folder); tests may install their own.
ERRORS* OERRORS();
void setOERRORS(ERRORS* log);

// The message log of one batch (an export, an import, a command over many
// relevés): opened with its first message and closed when the batch ends,
// which leaves the log on screen when it holds messages.
class ErrorBatch
{
public:
  ErrorBatch() = default;
  ~ErrorBatch();
  ErrorBatch(const ErrorBatch&) = delete;
  ErrorBatch& operator=(const ErrorBatch&) = delete;
  // `key` is the relevé number or key the message is about (may be empty).
  void write(const std::string& key, const std::string& message);

private:
  bool m_opened = false;
};

// True when the open header table has the monitoring-network fields.
bool LMFVERSION();
