/*
 * Uploads the selected relevés into a MySQL databank over ODBC. EXP_LVD_MYSQL checks the user's
 * level, connects, refreshes the popup lists when asked and runs Export, which empties the relevé
 * tables and walks the selection. Each relevé found becomes a header row, followed by its species
 * and identification rows. These methods rely on the connection in oCon and on the "hab" work area
 * standing on the current relevé. A refused statement is logged through m_log and the upload goes
 * on.
 */
#include "databank/tlvdmysql.h"

#include <cstdlib>

#include "databank/lvd_values.h"
#include "databank/mysql_greeting.h"
#include "foundation/files/program_ini.h"
#include "foundation/log/errors.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/text_functions.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "releves/remarks.h"
#include "releves/selection_walker.h"

namespace {

constexpr const char* kSection = "LVD";
constexpr const char* kLocalServer = "localhost";
// The relevé tables, emptied in this order before every upload.
const char* const kReleveTables[] = {"kopgegevens", "soortgegevens", "associa"};

constexpr long kRelevesPerTransaction = 500;

std::string placeholders(size_t count)
{
  // A count of 3 gives "?,?,?", and 0 gives an empty text.
  std::string text;
  for (size_t i = 0; i < count; ++i)
    text += i ? ",?" : "?";
  return text;
}

} // namespace

LvdMySqlSettings LvdMySqlSettings::fromSettings()
{
  LvdMySqlSettings s;
  const std::string& ini = programIniPath();
  if (ini.empty())
    return s;
  const IniFile file(ini);
  // Each read passes the present value as its default, so a key that is absent from the ini file
  // leaves the built-in setting in place.
  s.server = file.get(kSection, "Server", s.server);
  s.port = static_cast<int>(file.getInt(kSection, "Port", s.port));
  s.socket = file.get(kSection, "Socket", s.socket);
  s.database = file.get(kSection, "Database", s.database);
  s.user = file.get(kSection, "User", s.user);
  s.password = file.get(kSection, "Password", s.password);
  s.driver = file.get(kSection, "Driver", s.driver);
  s.requireTls = file.getInt(kSection, "Require TLS", 0) != 0;
  return s;
}

// cServer is declared before m_settings and so is initialised first, while settings.server still
// holds its text. Declaring m_settings earlier would make cServer read from a moved-from object.
TLvdMySQL::TLvdMySQL(int serverChoice, LvdMySqlSettings settings)
    : cServer(serverChoice == 1 ? kLocalServer : settings.server), m_settings(std::move(settings)),
      m_local(serverChoice == 1)
{
}

TLvdMySQL::~TLvdMySQL() { DisConnect(); }

std::string TLvdMySQL::connectionText() const
{
  const auto value = [](const std::string& v) { return OdbcConnection::connectionValue(v); };
  std::string text = "DRIVER=" + value(m_settings.driver) + ";SERVER=" + value(cServer) +
                     ";PORT=" + std::to_string(m_settings.port) + ";DATABASE=" + value(m_settings.database) +
                     ";UID=" + value(m_settings.user) + ";PWD=" + value(m_settings.password) + ";CHARSET=utf8mb4;" +
                     // Values are bound in the driver, which escapes them: one round trip a row.
                     "NO_SSPS=1;";
  if (m_local && !m_settings.socket.empty())
    text += "SOCKET=" + value(m_settings.socket) + ";";
  if (m_settings.requireTls)
    text += "FORCETLS=1;";
  return text;
}

bool TLvdMySQL::Connect()
{
  // Happens for a server choice other than 1 when no server is configured, as there is no built-in
  // name.
  if (cServer.empty())
    return false;
  // The driver takes TLS where the server offers it and goes on in plain text
  // where it does not: a server that offers none is refused before the account
  // leaves. The local server's socket carries nothing over the network.
  if (m_settings.requireTls && !m_local && !mysql_greeting::serverOffersTls(cServer, m_settings.port))
    return false;
  // The connection is stored in oCon only once it is open. A failed attempt thus leaves oCon as it
  // was, and Export can take a filled oCon as connected.
  auto connection = std::make_unique<OdbcConnection>();
  if (!connection->open(connectionText()))
    return false;
  oCon = std::move(connection);
  return true;
}

void TLvdMySQL::DisConnect()
{
  if (oCon)
    oCon->close();
  oCon.reset();
}

void TLvdMySQL::logFailure(const std::string& key, const std::string& message)
{
  // Without a batch in m_log the message is dropped.
  if (m_log)
    m_log->write(key, message);
}

void TLvdMySQL::Export(Meter& progress)
{
  if (!oCon)
    return;
  ErrorBatch log;
  m_log = &log;
  // The tables are emptied before START TRANSACTION, so the deletes are not part of the relevé
  // transactions below and a later failure does not bring the old rows back.
  for (const char* table : kReleveTables)
    if (!oCon->execute("DELETE FROM " + oCon->quoteIdentifier(table)))
      logFailure("", "Error emptying " + std::string(table));
  progress.setText("[" + cServer + "]  Exporting releve data...");
  // The rows go in transactions of some hundred relevés: a transactional
  // databank would otherwise write every row to disk on its own.
  long pending = 0;
  oCon->execute("START TRANSACTION");
  SelectionWalker walker(&progress);
  walker.walk([&](const SelectedReleve& row, const DbEntry& entry, bool first) {
    WorkArea* hab = Workspace::instance().area("hab");
    if (!hab)
      return;
    // Each database has its own header table, so the list of extra fields is made anew when the
    // walk enters one.
    if (first) {
      OPENASSOCIA(entry.folder);
      m_extraFields = lvdExtraFields(*hab);
    }
    // The seek needs this order, and it puts "hab" on the record that the methods below read. A
    // relevé that is not found is left out without a log line and does not count for the
    // transaction.
    hab->setOrder("releve_nr");
    hab->seek(ReleveSpecies::key(row.releveNr));
    if (!hab->found())
      return;
    exportReleve(row.releveNr, row.database);
    // Counted in relevés, not rows, so the header and species of one relevé are never split over
    // two transactions. The commits fall after relevé 500, 1000 and so on.
    if (++pending % kRelevesPerTransaction == 0)
      commit(true);
  });
  // Ends the last, partly filled transaction; after exactly 500 relevés it is merely empty.
  commit(false);
  CLOSEASSOCIA();
  // The batch is a local of this method, so the pointer must not outlive it.
  m_log = nullptr;
}

void TLvdMySQL::commit(bool more)
{
  // A failed commit concerns a whole group of relevés, so it is logged without a relevé number.
  if (!oCon->execute("COMMIT"))
    logFailure("", "Error exporting releve data");
  if (more)
    oCon->execute("START TRANSACTION");
}

void TLvdMySQL::exportReleve(long releveNr, const std::string& database)
{
  // The area is used untested: Export calls this only after it has found "hab" and the relevé in
  // it.
  const WorkArea& hab = *Workspace::instance().area("hab");
  const std::string remarks = lvd::cleanText(codepage::oemToAnsi(TRANSFORMREMARKS(GETREMARKS())));
  const std::vector<OdbcValue> parameters = lvdHeaderRow(hab, database, remarks, m_extraFields);
  // The statement names no columns, so the order of the values must be that of the table. When the
  // row is refused, the species and identification rows are still tried.
  if (!oCon->execute("INSERT INTO kopgegevens VALUES (" + placeholders(parameters.size()) + ")", parameters))
    logFailure(ReleveSpecies::key(releveNr), "Error exporting header data");
  insertSpecies(releveNr);
  insertIdentification(releveNr);
}

void TLvdMySQL::insertSpecies(long releveNr)
{
  WorkArea* hab = Workspace::instance().area("hab");
  WorkArea* abu = Workspace::instance().area("abu");
  if (!hab || !abu)
    return;
  const GLOBAL* g = OGLOBAL();
  const CoverScaleList none;
  TCOVER scale(g ? g->aCoverScales : none);
  const std::string scaleCode = ReleveSpecies::coverScaleOf(*hab);
  scale.Set(scaleCode);
  std::vector<std::vector<OdbcValue>> rows;
  for (const SpeciesRecord& s : ReleveSpecies::read(*abu, releveNr, scale)) {
    std::string code;
    if (scale.lNumb()) {
      // A number scale stores its count packed in two bytes; the databank gets the count.
      code = xbase_text::trim(scale.RestCode(s.code));
    } else {
      code = codepage::oemToAnsi(xbase_text::trimRight(s.code));
      // Upper case comes first so that "9x" is caught as well: "9x" becomes "9X" and then "100".
      // Other scales keep their codes as they are.
      if (scaleCode == "00")
        code = xbase_text::replaceAll(codepage::upper(code), "9X", "100");
    }
    rows.push_back({std::to_string(releveNr), std::to_string(s.species), code, std::to_string(s.layer)});
  }
  if (rows.empty())
    return;
  // All rows of the relevé in one statement, which the databank takes or
  // refuses whole; when it refuses, row by row, so that only the bad rows
  // stay out and each is logged.
  std::vector<OdbcValue> all;
  for (const auto& row : rows)
    all.insert(all.end(), row.begin(), row.end());
  // Two rows give "(?,?,?,?),(?,?,?,?)" and take eight values from the flattened list, in row
  // order.
  std::string marks;
  for (size_t i = 0; i < rows.size(); ++i)
    marks += i ? ",(?,?,?,?)" : "(?,?,?,?)";
  // A single row skips the joint statement, as the loop below would only repeat the same insert.
  if (rows.size() > 1 && oCon->execute("INSERT INTO soortgegevens VALUES " + marks, all))
    return;
  for (const auto& row : rows)
    if (!oCon->execute("INSERT INTO soortgegevens VALUES (?,?,?,?)", row))
      logFailure(ReleveSpecies::key(releveNr), "Error exporting species data");
}

void TLvdMySQL::insertIdentification(long releveNr)
{
  for (const lvd::SyntaxonResult& run : lvd::identificationResults(releveNr)) {
    // The six placeholders leave room for exactly four numbers after the relevé number and the
    // syntaxon, so run.values must hold four.
    std::vector<OdbcValue> parameters = {std::to_string(releveNr), run.syntaxon};
    for (const double v : run.values)
      parameters.push_back(lvd::numberText(v));
    if (!oCon->execute("INSERT INTO associa VALUES (?,?,?,?,?,?)", parameters))
      logFailure(ReleveSpecies::key(releveNr), "Error exporting identification data");
  }
}

void EXP_LVD_MYSQL(Meter& progress, int serverChoice, bool updatePopupLists, const LvdMySqlSettings& settings)
{
  // Missing access data counts as no permission. The refusal is silent.
  const ACCESS* access = OACCESS();
  if (!access || access->nLevel > 0)
    return;
  TLvdMySQL upload(serverChoice, settings);
  if (!upload.Connect()) {
    ui().stop("Unable to connect to the database (" + upload.cServer + ")");
    return;
  }
  if (updatePopupLists)
    upload.UpdatePopupLists(progress);
  upload.Export(progress);
  upload.DisConnect();
}
