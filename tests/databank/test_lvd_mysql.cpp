// The upload into the MySQL edition of the databank, against a private MariaDB server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "databank/mysql_greeting.h"
#include "databank/tlvdmysql.h"
#include "databank_fixture.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/settings/global.h"
#include "mariadb_server.h"
#include "maps/coordinate_conversions.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using text_fixture::Releve;

// The refusal test searches the shown messages for this text, so it has to be a string that no
// message would contain by chance.
constexpr const char* kPassword = "pantograf-under-test";

// The databank's relevé table: 43 columns filled by position, numbers where
// the databank keeps numbers (positions 2, 8, 9 and 16 to 36).
std::string headerTableDefinition()
{
  // The columns are named after their positions, v1 to v43, so a test can ask for a position by
  // its number and header() can build the name from it.
  std::string columns;
  for (int i = 1; i <= 43; ++i) {
    // Position 17 lies within the numeric range but is left out of it: the list runs v16 DOUBLE,
    // v17 TEXT, v18 DOUBLE. The column type decides how a value reads back, since a DOUBLE drops
    // trailing zeros and a TEXT column keeps exactly the characters it was sent.
    const bool number = i == 2 || i == 8 || i == 9 || (i >= 16 && i <= 36 && i != 17);
    columns += (i > 1 ? ", v" : "v") + std::to_string(i) + (number ? " DOUBLE" : " TEXT");
  }
  // v2 holds the relevé number, and header() selects by it. As the primary key it admits each
  // number once, so the server itself refuses a second relevé 1; the test with two databases
  // depends on that refusal.
  return "CREATE TABLE kopgegevens (" + columns + ", PRIMARY KEY (v2))";
}

// Makes the databank's relevé tables anew in database "lvd" of the server of `admin`.
void createDatabank(OdbcConnection& admin)
{
  // The order matters: USE makes lvd the default database of this connection, so the CREATE TABLE
  // statements after it, and later queries through the same connection, need no prefix. The key of
  // soortgegevens includes the layer, so a species may occur in two layers of a relevé but not
  // twice in one. ASSERT_TRUE only returns from this function, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  for (const char* sql :
       {"DROP DATABASE IF EXISTS lvd", "CREATE DATABASE lvd CHARACTER SET utf8mb4", "USE lvd",
        "CREATE TABLE soortgegevens (releve_nr INT, species_nr INT, cover_code VARCHAR(5), layer INT, "
        "PRIMARY KEY (releve_nr, species_nr, layer))",
        "CREATE TABLE associa (releve_nr INT, syntaxon VARCHAR(9), v1 DOUBLE, v2 DOUBLE, v3 DOUBLE, v4 DOUBLE)"})
    ASSERT_TRUE(admin.execute(sql)) << sql << ": " << admin.lastError();
  ASSERT_TRUE(admin.execute(headerTableDefinition())) << admin.lastError();
}

// Base of the upload tests. It holds two separate ways to the server: `admin` prepares and
// inspects the tables, while `settings` is what the upload connects with. A check through `admin`
// therefore sees what the upload left in the database, not the state of the upload's own
// connection.
class LvdMySql : public DatabankTest
{
protected:
  void SetUp() override
  {
    // The server is shared between tests and only its lvd database is rebuilt here, so a test may
    // leave rows behind without disturbing the next one. A server that did not start ends the test
    // here with its own error text, before anything tries to connect.
    ASSERT_TRUE(sharedMariaDb().ready()) << sharedMariaDb().error();
    ASSERT_TRUE(admin.open(sharedMariaDb().connectionText())) << admin.lastError();
    ASSERT_NO_FATAL_FAILURE(createDatabank(admin));
    // The default route is the socket of the shared server. Tests that need another route change a
    // copy of these settings, or start from fresh ones, as the TLS test does.
    settings.socket = sharedMariaDbSocket();
    settings.user = "root";
    settings.password = kPassword;
  }

public:
  // Public because the free function header() calls it from outside the class. A failing query is
  // recorded as a test failure together with its SQL and the server's message, and the caller then
  // still gets the vector, so code that indexes into the result has to check its size first.
  std::vector<OdbcRow> rows(const std::string& sql)
  {
    std::vector<OdbcRow> found;
    EXPECT_TRUE(admin.query(sql, {}, found)) << sql << ": " << admin.lastError();
    return found;
  }

protected:
  // Runs the upload with choice 1, the one that goes with the socket in `settings`. The tests of
  // the other choices call EXP_LVD_MYSQL themselves.
  void upload(bool popupLists = false)
  {
    SilentMeter meter;
    EXP_LVD_MYSQL(meter, 1, popupLists, settings);
  }

  OdbcConnection admin;
  LvdMySqlSettings settings;
};

// Texts of the header row of a relevé at the 1-based positions asked for.
std::vector<std::string> header(LvdMySql& test, long releve, const std::vector<int>& positions)
{
  // Positions {1, 8, 9} give "v1, v8, v9", and the values come back in that same order, so an
  // expected list has to follow the order of the positions asked for.
  std::string columns;
  for (const int p : positions)
    columns += (columns.empty() ? "v" : ", v") + std::to_string(p);
  const std::vector<OdbcRow> found = test.rows("SELECT " + columns + " FROM kopgegevens WHERE v2 = " + std::to_string(releve));
  std::vector<std::string> values;
  // Anything but exactly one row gives an empty result. A missing or doubled relevé therefore
  // shows as an unequal list instead of an access outside the vector. A database NULL becomes the
  // text "NULL", which keeps it apart from an empty string.
  if (found.size() == 1)
    for (const OdbcValue& v : found.front())
      values.push_back(v.value_or("NULL"));
  return values;
}

TEST_F(LvdMySql, NothingHappensForAUserAboveTheManagerLevel)
{
  database("Heide", {}, {{1, {{1, "3"}}}});
  ASSERT_TRUE(admin.execute("INSERT INTO kopgegevens (v2) VALUES (99)"));
  // Only the level differs from the other tests here; the database, the settings and the server
  // would all allow an upload. The messages are cleared after this so that the check below sees
  // only what the upload itself shows.
  fixture.env.access.nLevel = 1;
  ui.clear();
  upload();
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_EQ(rows("SELECT v2 FROM kopgegevens").size(), 1u);
}

TEST_F(LvdMySql, ARefusedConnectionNamesTheServerAndNeverThePassword)
{
  database("Heide", {}, {{1, {{1, "3"}}}});
  // Each case pairs a choice with the server and socket it may use. The message shows which of
  // them is named: choice 1 says localhost although it goes by a socket path, while choices 2 and
  // 3 repeat the server field as it stands, so an empty server gives "()".
  struct Case
  {
    int choice;
    std::string server, socket, message;
  };
  const Case cases[] = {
      {1, "", dir.file("no-server.sock"), "Unable to connect to the database (localhost)"},
      {2, "", "", "Unable to connect to the database ()"},
      {3, "databank.invalid", "", "Unable to connect to the database (databank.invalid)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ui.clear();
    // Working on a copy keeps the user and the password of the fixture, so the password is really
    // present in the settings during the attempt and the search below can find it if a message
    // were to include it.
    LvdMySqlSettings s = settings;
    s.server = c.server;
    s.socket = c.socket;
    SilentMeter meter;
    EXP_LVD_MYSQL(meter, c.choice, false, s);
    EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{c.message});
    // This goes through every message shown, of whatever kind, not just the "stop" texts compared
    // above.
    for (const auto& shown : ui.shown())
      EXPECT_EQ(shown.text.find(kPassword), std::string::npos);
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LvdMySql, HeaderRowsCarryTheCompletedGridCodeAndPositionInMetres)
{
  // Three ways to give a place. Relevé 1 has kilometres, 155 and 463, which become 155000 and
  // 463000 metres and the full code 32342100. Relevé 2 has only the four-character code: no
  // position follows from it, so x, y, longitude and latitude stay 0 and the six-character part is
  // empty. Relevé 3 has the eight-character code, which leads back to the same 155000 and 463000.
  database("Heide", {{"PLOT_ID", 'C', 6, 0}, {"ASSOCIA_01", 'C', 7, 0}, {"SOIL", 'C', 8, 0}},
           {{1, {{1, "3"}}, "02",
             {{"KM_HOK_X", "155"}, {"KM_HOK_Y", "463"}, {"DATE", "20240501"}, {"SYNTAXON", "O'Brien"},
              {"ALTITUDE", "12"}, {"PLOT_ID", "H1"}, {"ASSOCIA_01", "16AA01"}, {"SOIL", "a\\b"}},
             "it's  a\\b   test"},
            {2, {{1, "3"}}, "02", {{"BLOK", "3234"}}},
            {3, {{1, "3"}}, "02", {{"BLOK", "32342100"}}}});
  upload();
  // Checked before the rows, because a stop, an alert or a logged refusal explains missing or
  // empty values better than the comparisons that follow.
  EXPECT_TRUE(ui.texts("stop").empty());
  EXPECT_TRUE(ui.texts("alert").empty());
  EXPECT_TRUE(log.Lines().empty());
  // Database, the position in metres, the grid code and its 6- and 4-character parts.
  EXPECT_EQ(header(*this, 1, {1, 8, 9, 10, 11, 12}),
            (std::vector<std::string>{"Heide", "155000", "463000", "32342100", "323421", "3234"}));
  EXPECT_EQ(header(*this, 2, {8, 9, 10, 11, 12, 41, 42}),
            (std::vector<std::string>{"0", "0", "3234", "", "3234", "0", "0"}));
  EXPECT_EQ(header(*this, 3, {8, 9, 10}), (std::vector<std::string>{"155000", "463000", "32342100"}));
  // Texts lose their single quotes; the remarks keep theirs, one line, "/" for "\".
  EXPECT_EQ(header(*this, 1, {6, 14, 16, 38, 39, 40}),
            (std::vector<std::string>{"20240501", "OBrien", "12", "it's a/b test", "16AA01", ""}));
  EXPECT_EQ(header(*this, 1, {43}),
            // Pairs of blanks become one blank: three become two.
            std::vector<std::string>{"remarks=it's a/b  test;plot_id=H1;soil=a/b"});
  // Longitude and latitude arrive as decimal text, so they are converted and compared with a
  // tolerance of a millionth of a degree instead of as strings. The size is asserted first because
  // an absent relevé would leave nothing to index.
  const std::vector<std::string> place = header(*this, 1, {41, 42});
  ASSERT_EQ(place.size(), 2u);
  const LongLat expected = RDLONGLATEX(155000, 463000);
  EXPECT_NEAR(std::atof(place[0].c_str()), expected.first, 1e-6);
  EXPECT_NEAR(std::atof(place[1].c_str()), expected.second, 1e-6);
}

// A blank number or date goes in as NULL, a stored 0 as 0; without a position
// x, y, longitude and latitude stay 0, as the databank takes them.
TEST_F(LvdMySql, BlankNumbersAndDatesGoInAsNull)
{
  // Relevé 1 stores explicit zeros and relevé 2 leaves the same fields blank, so each pair of rows
  // shows whether the upload tells the two apart. VISITED is blank in both. In the text of
  // position 43 a blank shows as nothing after the "=", while the stored DEPTH keeps its one
  // decimal: "depth=0.0" against "depth=".
  database("Heide", {{"ASSOCIA_01", 'N', 4, 0}, {"DEPTH", 'N', 5, 1}, {"VISITED", 'D', 8, 0}},
           {{1, {{1, "3"}}, "02", {{"ALTITUDE", "0"}, {"ASSOCIA_01", "0"}, {"DEPTH", "0"}}},
            {2, {{1, "3"}}, "02"}});
  upload();
  EXPECT_TRUE(log.Lines().empty());
  // Altitude, ASSOCIA_01, the extra fields; then x, y, longitude and latitude.
  EXPECT_EQ(header(*this, 1, {16, 39, 43}), (std::vector<std::string>{"0", "0", "remarks=;depth=0.0;visited="}));
  // ALTITUDE and ASSOCIA_01 have columns of their own and become a real NULL there. The extra
  // fields share one text, which stays filled even when their values are blank.
  EXPECT_EQ(header(*this, 2, {16, 39, 43}), (std::vector<std::string>{"NULL", "NULL", "remarks=;depth=;visited="}));
  EXPECT_EQ(header(*this, 2, {8, 9, 41, 42}), (std::vector<std::string>{"0", "0", "0", "0"}));
  // The server's own client sees the same.
  EXPECT_EQ(commandOutput("mysql --no-defaults -S '" + sharedMariaDbSocket() +
                          "' -u root -N -B -e 'SELECT v2, v16, v39 FROM lvd.kopgegevens ORDER BY v2' 2>&1"),
            "1\t0\t0\n2\tNULL\tNULL\n");
}

TEST_F(LvdMySql, SpeciesGoWithTheirShownCodesAndIdentificationResultsInRunsOfFour)
{
  // Species without a layer go in as layer 6. The codes depend on the scale of the relevé: "9x"
  // under scale 00 is sent as 100, "+" under scale 02 stays as it is, and the packed value
  // SQZN2(12345) under scale 99 comes out as the five digits 12345, which just fit cover_code.
  database("Heide", {},
           {{1, {{1, "9x"}, {2, "45"}, {4, ".5", 7}}, "00"},
            {2, {{1, "+"}, {5, "r", 1}}, "02"},
            {3, {{2, SQZN2(12345)}}, "99"}});
  // Each entry gives relevé, syntaxon, a kind from 1 to 4 and its value. Four entries with the
  // same relevé and syntaxon make one row of associa, with the kind choosing the column: 12.5,
  // 0.8, 10 and 2 for 16AA01 become v1 to v4.
  writeResults("Heide", {{1, "16AA01", 1, 12.5}, {1, "16AA01", 2, 0.8}, {1, "16AA01", 3, 10}, {1, "16AA01", 4, 2},
                         {1, "20B", 1, 30}, {1, "20B", 2, 0.1}, {1, "20B", 3, 40}, {1, "20B", 4, 5},
                         {2, "11A", 1, 7}, {2, "11A", 2, 0.5}, {2, "11A", 3, 1}, {2, "11A", 4, 0}});
  upload();
  EXPECT_TRUE(log.Lines().empty());
  // The ORDER BY is needed for a comparison of whole result sets, since the server promises no
  // order of its own.
  const auto species = rows("SELECT releve_nr, species_nr, cover_code, layer FROM soortgegevens "
                            "ORDER BY releve_nr, species_nr, layer");
  const std::vector<OdbcRow> expected = {{"1", "1", "100", "6"}, {"1", "2", "45", "6"}, {"1", "4", ".5", "7"},
                                         {"2", "1", "+", "6"},   {"2", "5", "r", "1"},  {"3", "2", "12345", "6"}};
  EXPECT_EQ(species, expected);
  const auto results = rows("SELECT releve_nr, syntaxon, v1, v2, v3, v4 FROM associa ORDER BY releve_nr, syntaxon");
  const std::vector<OdbcRow> runs = {{"1", "16AA01", "12.5", "0.8", "10", "2"},
                                     {"1", "20B", "30", "0.1", "40", "5"},
                                     {"2", "11A", "7", "0.5", "1", "0"}};
  EXPECT_EQ(results, runs);
}

TEST_F(LvdMySql, EveryRunReplacesTheRowsAndLogsTheRowsTheDatabankRefuses)
{
  // Relevé 1 twice (two databases), and a species twice in one layer.
  database("Heide", {}, {{1, {{1, "3"}, {2, "1"}}}, {2, {{4, "+"}, {4, "1"}}}});
  database("Duin", {}, {{1, {{5, "2"}}}});
  upload();
  // A refused row costs only itself. The second relevé 1 loses its header, yet species 5 of Duin
  // is still stored under number 1, next to species 1 and 2 of Heide. In relevé 2 one of the two
  // rows of species 4 in layer 6 is refused and the other stays.
  EXPECT_EQ(logged(), (std::vector<std::string>{"     1|Error exporting header data", "     2|Error exporting species data"}));
  upload();
  EXPECT_EQ(rows("SELECT v2 FROM kopgegevens ORDER BY v2"), (std::vector<OdbcRow>{{"1"}, {"2"}}));
  EXPECT_EQ(rows("SELECT releve_nr, species_nr FROM soortgegevens ORDER BY releve_nr, species_nr"),
            (std::vector<OdbcRow>{{"1", "1"}, {"1", "2"}, {"1", "5"}, {"2", "4"}}));
}

// A greeting as a server sends it: the header, protocol 10, the version, the
// connection id, the challenge, a filler and the capability flags.
std::string greeting(uint16_t capabilities, unsigned char protocol = 10)
{
  // The payload is 53 bytes: 1 for the protocol, 16 for the version and 1 for its closing zero, 4
  // for the connection id, 8 for the challenge, 1 filler, 2 for the flags and 20 zeros after them.
  // The version has no length field, so a reader finds what follows only through the closing zero.
  std::string payload(1, static_cast<char>(protocol));
  payload += "10.11.19-MariaDB";
  payload += '\0';
  payload += std::string(4, '\x01') + std::string(8, 'a') + '\0';
  // The flags go low byte first, as the protocol prescribes. The TLS flag 0x0800 therefore lies in
  // the second of the two bytes.
  payload += static_cast<char>(capabilities & 0xFF);
  payload += static_cast<char>(capabilities >> 8);
  payload += std::string(20, '\0');
  std::string packet(4, '\0');
  // The length takes three bytes, low byte first, followed by a sequence number. Only the first
  // byte is set here, which holds for payloads of up to 255 bytes.
  packet[0] = static_cast<char>(payload.size());
  return packet + payload;
}

TEST(MySqlGreeting, OnlyAWholeProtocolTenGreetingWithItsFlagOffersTls)
{
  constexpr uint16_t kSsl = 0x0800;
  EXPECT_TRUE(mysql_greeting::offersTls(greeting(kSsl | 0x0001)));
  // Here every flag is set except the TLS one, so a test for "some flag" instead of the right bit
  // would fail. The two lines after it do the reverse: all flags are set, but the first payload
  // byte is not protocol 10.
  EXPECT_FALSE(mysql_greeting::offersTls(greeting(0xF7FF & ~kSsl)));
  EXPECT_FALSE(mysql_greeting::offersTls(greeting(0xFFFF, 0xFF))) << "an error packet";
  EXPECT_FALSE(mysql_greeting::offersTls(greeting(0xFFFF, 9))) << "another protocol";
  // Every cut before the flags' second byte offers nothing, and reads nothing beyond the end.
  const std::string full = greeting(0xFFFF);
  // The search starts at 5 to skip the zeros in the packet header. With the 16-character version
  // the closing zero is at 21; adding 1 for that zero and 13 for id, challenge and filler gives
  // 35, the low flag byte, with the high one at 36.
  const size_t flags = full.find('\0', 5) + 1 + 13;
  // The longest cut has 36 bytes and ends with the low flag byte, so the TLS bit is still absent.
  // One byte more, flags + 2 = 37, completes the flags and the answer changes to true.
  for (size_t length = 0; length <= flags + 1; ++length) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(mysql_greeting::offersTls(std::string_view(full).substr(0, length)));
  }
  EXPECT_TRUE(mysql_greeting::offersTls(std::string_view(full).substr(0, flags + 2)));
  // The packet header and protocol byte are kept and 40 letters without a zero follow, so a search
  // for the end of the version runs to the end of the data.
  std::string noEnd = full.substr(0, 5) + std::string(40, 'x');
  EXPECT_FALSE(mysql_greeting::offersTls(noEnd)) << "a version without its end";
  EXPECT_FALSE(mysql_greeting::serverOffersTls("127.0.0.1", 1, 1000)) << "nothing listens";
}

// A private MariaDB server on loopback, with TLS or without, that logs every
// connection it accepts in its general log.
class LoopbackMariaDb
{
public:
  // A constructor cannot return a failure, so each failing step simply returns and leaves `server`
  // empty; ready() is then false and error() gives the general text. Users have to check ready()
  // before they touch `server`.
  explicit LoopbackMariaDb(bool tls)
  {
    std::string templ = "/tmp/qdtls-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the writable buffer of the string.
    // `folder` is set only on success and ends in a slash, because the file names are appended to
    // it directly.
    if (!mkdtemp(templ.data()))
      return;
    folder = templ + "/";
    port = freePort();
    std::vector<std::string> options = {"--skip-networking=0", "--bind-address=127.0.0.1",
                                        "--port=" + std::to_string(port), "--general-log=1",
                                        "--general-log-file=" + folder + "general.log"};
    if (tls) {
      if (!makeCertificate())
        return;
      options.push_back("--ssl-cert=" + folder + "cert.pem");
      options.push_back("--ssl-key=" + folder + "key.pem");
    }
    server = std::make_unique<MariaDbServer>(folder, options);
  }
  ~LoopbackMariaDb()
  {
    // The server goes before its folder, which holds its log and certificate. The removal takes an
    // error code, since the throwing form could end the program from within a destructor.
    server.reset();
    std::error_code ec;
    if (!folder.empty())
      fs::remove_all(folder, ec);
  }
  bool ready() const { return server && server->ready(); }
  std::string error() const { return server ? server->error() : "no folder, port or certificate"; }
  std::string generalLog() const { return TempDir::read(folder + "general.log"); }

  std::string folder;
  int port = 0;
  std::unique_ptr<MariaDbServer> server;

private:
  static int freePort()
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int found = 0;
    // The port in the zeroed address is 0, which asks the system for a free one; getsockname then
    // tells which it chose. The socket is closed so that the server can bind the port itself. The
    // result is 0 if either call fails.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      found = ntohs(address.sin_port);
    ::close(fd);
    return found;
  }
  // A self-signed certificate for 127.0.0.1, made with Debian's pyOpenSSL.
  bool makeCertificate() const
  {
    const std::string script =
        "from OpenSSL import crypto\n"
        "key = crypto.PKey()\n"
        "key.generate_key(crypto.TYPE_RSA, 2048)\n"
        "cert = crypto.X509()\n"
        "cert.get_subject().CN = '127.0.0.1'\n"
        "cert.set_serial_number(1)\n"
        "cert.gmtime_adj_notBefore(-3600)\n"
        "cert.gmtime_adj_notAfter(86400)\n"
        "cert.set_issuer(cert.get_subject())\n"
        "cert.set_pubkey(key)\n"
        "cert.sign(key, 'sha256')\n"
        "open('" + folder + "key.pem', 'wb').write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))\n"
        "open('" + folder + "cert.pem', 'wb').write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))\n";
    // The stream is a temporary object, so the script is written out and closed at the end of this
    // statement, before Python reads it on the next line.
    std::ofstream(folder + "cert.py") << script;
    return std::system(("/usr/bin/python3 -W ignore " + folder + "cert.py").c_str()) == 0;
  }
};

// With "Require TLS" the upload goes to a server that offers TLS, over TLS;
// a server without it is refused before the account leaves: the server never
// sees the uploader log in. Without the setting that server takes the upload.
TEST_F(LvdMySql, RequiredTlsRefusesAServerWithoutItBeforeTheAccountLeaves)
{
  database("Heide", {}, {{1, {{1, "3"}}}});
  struct Case
  {
    const char* what;
    bool serverTls, requireTls, uploaded;
  };
  // The middle case is the control: the same plain server accepts the same account once TLS is not
  // required, so the refusal in the first case comes from the setting and not from the server or
  // the login.
  const Case cases[] = {{"plain server, TLS required", false, true, false},
                        {"plain server, TLS not required", false, false, true},
                        {"TLS server, TLS required", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts its own server, so its general log and its TLS counter hold nothing from
    // the case before.
    LoopbackMariaDb server(c.serverTls);
    ASSERT_TRUE(server.ready()) << server.error();
    OdbcConnection local;
    ASSERT_TRUE(local.open(server.server->connectionText())) << local.lastError();
    ASSERT_NO_FATAL_FAILURE(createDatabank(local));
    // These settings start from the defaults and not from the fixture's, so the socket of the
    // shared server is not carried over. The user name occurs nowhere else, which makes it a
    // reliable mark in the general log.
    LvdMySqlSettings s;
    s.server = "127.0.0.1";
    s.port = server.port;
    s.user = "lvd_uploader";
    s.password = kPassword;
    s.requireTls = c.requireTls;
    ui.clear();
    SilentMeter meter;
    EXP_LVD_MYSQL(meter, 2, false, s);
    // This local name hides the fixture's rows(), which would ask the shared server instead of the
    // one started for this case.
    std::vector<OdbcRow> rows;
    ASSERT_TRUE(local.query("SELECT v2 FROM lvd.kopgegevens", {}, rows)) << local.lastError();
    EXPECT_EQ(rows.size(), c.uploaded ? 1u : 0u);
    const std::vector<std::string> refused = {"Unable to connect to the database (127.0.0.1)"};
    EXPECT_EQ(ui.texts("stop"), c.uploaded ? std::vector<std::string>{} : refused);
    // The log is checked in both directions: the name has to be there after an upload, which
    // proves that the log records logins, and must be absent after a refusal.
    EXPECT_EQ(server.generalLog().find("lvd_uploader") != std::string::npos, c.uploaded) << server.generalLog();
    if (c.serverTls) {
      ASSERT_TRUE(local.query("SHOW GLOBAL STATUS LIKE 'Ssl_accepts'", {}, rows)) << local.lastError();
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_NE(rows[0][1].value_or("0"), "0") << "the upload came over TLS";
    }
  }
}

// The dictionary's popup tables: cover scales in the four-field layout, a
// reference list, a list with text, logical and number fields, and a file
// whose name the databank cannot take.
class LvdMySqlPopups : public LvdMySql
{
protected:
  void SetUp() override
  {
    LvdMySql::SetUp();
    const std::string folder = fixture.env.global.DictFolder();
    auto scales = createAndOpen(folder + "qdscale.dbf",
                                {{"SCALE", 'C', 2, 0}, {"NAME", 'C', 40, 0}, {"IDENT", 'C', 20, 0},
                                 {"SCH1", 'C', 2, 0}, {"MEAN1", 'N', 5, 1}, {"MIN1", 'N', 5, 1}, {"MAX1", 'N', 5, 1},
                                 {"SCH2", 'C', 2, 0}, {"MEAN2", 'N', 5, 1}, {"MIN2", 'N', 5, 1}, {"MAX2", 'N', 5, 1},
                                 {"SCH3", 'C', 2, 0}, {"MEAN3", 'N', 5, 1}, {"MIN3", 'N', 5, 1}, {"MAX3", 'N', 5, 1}});
    // Fills one scale record, with code i in the i-th group of four fields, so at most three codes
    // fit. The bounds are half and double the mean, and thus differ from the code itself. Groups
    // that are not filled stay blank and give no row: scale 02 has two codes and yields two rows.
    const auto scale = [&](const char* code, const char* name, std::vector<std::pair<const char*, double>> codes) {
      scales->appendBlank();
      scales->putString("SCALE", code);
      scales->putString("NAME", name);
      for (size_t i = 0; i < codes.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        scales->putString("SCH" + n, codes[i].first);
        scales->putDouble("MEAN" + n, codes[i].second);
        scales->putDouble("MIN" + n, codes[i].second / 2);
        scales->putDouble("MAX" + n, codes[i].second * 2);
      }
    };
    scale("02", "Braun-Blanquet (Barkman, Doing & Segal)", {{"r", 1}, {"3", 37.5}});
    scale("04", "Presence", {{"x", 1}});
    scales->close();
    auto references = createAndOpen(folder + "qdrefenc.dbf", {{"CODE", 'C', 6, 0}, {"AUTHOR", 'C', 30, 0}});
    references->appendBlank();
    references->putString("CODE", "R1");
    references->putString("AUTHOR", "O'Neill");
    references->close();
    auto countries = createAndOpen(folder + "country.dbf",
                                   {{"CODE", 'C', 2, 0}, {"NAME", 'C', 20, 0}, {"EU", 'L', 1, 0}, {"AREA", 'N', 8, 1}});
    // The area 41285.0 needs its decimal point: both tuples must have the same type for the list
    // to be deduced, and a plain 41285 would make the second one hold an int.
    for (const auto& [code, name, eu, area] :
         {std::tuple{"NL", "Nederland", true, 41543.5}, std::tuple{"CH", "Schweiz", false, 41285.0}}) {
      countries->appendBlank();
      countries->putString("CODE", code);
      countries->putString("NAME", name);
      countries->putBool("EU", eu);
      countries->putDouble("AREA", area);
    }
    countries->close();
    createAndOpen(folder + "bad-name.dbf", {{"CODE", 'C', 2, 0}})->close();
    // The dictionary's list of popup files names one more, and the lists
    // are loaded as start-up loads them.
    TableStatus status;
    auto files = WorkArea::open(folder + "files.dbf", "edit_files", {false, false}, status);
    ASSERT_TRUE(files) << status.message();
    files->appendBlank();
    // The record has just been appended, so recCount() already includes it and the new table
    // number equals its position in the file.
    files->putDouble("TABLE_NR", static_cast<double>(files->recCount()));
    files->putString("FILE_NAME", "bad-name");
    files->putString("FILE_TITLE", "Bad name");
    files->putBool("FILE_LOCAL", true);
    files->close();
    // This comes last because it reads the files made above; every work area is closed before it.
    loadDictionary();
  }
};

TEST_F(LvdMySqlPopups, CoverScalesAndPopupListsFillTheirTablesAgainAtEveryRun)
{
  database("Heide", {}, {{1, {{1, "3"}}}});
  // A list the databank already holds keeps its own definition and loses its old rows.
  ASSERT_TRUE(admin.execute("CREATE TABLE country (CODE varchar(2) NOT NULL, NAME varchar(30), EU int, AREA double, "
                            "PRIMARY KEY (CODE))"));
  ASSERT_TRUE(admin.execute("INSERT INTO country VALUES ('XX', 'old', 0, 0)"));
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    // The scale tables and qdrefenc are not made by createDatabank, so the first run has to create
    // them and the second finds them filled. Equal results in both runs show that old rows are
    // neither kept nor doubled.
    upload(true);
    // The 39-character name is cut to 25 characters, which here ends in a blank. Further down, the
    // mean 37.5 is stored as the whole percentage 38.
    EXPECT_EQ(rows("SELECT schaalID, naam FROM schaalnamen ORDER BY schaalID"),
              (std::vector<OdbcRow>{{"02", "Braun-Blanquet (Barkman, "}, {"04", "Presence"}}));
    // One row per code: never a class bound read as a code.
    EXPECT_EQ(rows("SELECT schaalID, code, percentage FROM schaalcodes ORDER BY schaalID, code"),
              (std::vector<OdbcRow>{{"02", "3", "38"}, {"02", "r", "1"}, {"04", "x", "1"}}));
    EXPECT_EQ(rows("SELECT CODE, AUTHOR FROM qdrefenc"), (std::vector<OdbcRow>{{"R1", "ONeill"}}));
    EXPECT_EQ(rows("SELECT CODE, NAME, EU, AREA FROM country ORDER BY CODE"),
              (std::vector<OdbcRow>{{"CH", "Schweiz", "0", "41285"}, {"NL", "Nederland", "1", "41543.5"}}));
    EXPECT_EQ(rows("SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'lvd' "
                   "AND TABLE_NAME = 'qdrefenc' ORDER BY ORDINAL_POSITION"),
              (std::vector<OdbcRow>{{"CODE", "varchar(6)"}, {"AUTHOR", "varchar(30)"}}));
  }
  // The list has NAME with 20 characters and the existing table has 30. Finding 30 after two runs
  // shows that the table was emptied and filled but not made again.
  EXPECT_EQ(rows("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'lvd' "
                 "AND TABLE_NAME = 'country' AND COLUMN_NAME = 'NAME'"),
            (std::vector<OdbcRow>{{"varchar(30)"}}));
  // Each run names the list it cannot write.
  EXPECT_EQ(logged(), std::vector<std::string>(2, "      |Error updating popup list bad-name"));
  EXPECT_EQ(rows("SELECT v2 FROM kopgegevens"), (std::vector<OdbcRow>{{"1"}}));
}

} // namespace
