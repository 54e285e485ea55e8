/*
 * Checks the calls to the web service and the filters on its replies, against a small server on
 * this machine. The fixture writes an ini file and makes it the program's settings; each call
 * fetches an address with the timeout set there, and passes the reply on only if it has the
 * expected form. Failures come back as an empty text, and those of the connection also raise an
 * alert, which TestUi records. The filters are tested on their own at the end.
 */
#include <gtest/gtest.h>

#include "foundation/settings/global.h"
#include "foundation/office/http_client.h"
#include "foundation/files/program_ini.h"
#include "foundation/office/web_service.h"
#include "loopback_server.h"
#include "platform/ini/ini_file.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

class WebService : public testing::Test
{
protected:
  void SetUp() override
  {
    IniFile::write(ini, "Webservice", "Root", "http://127.0.0.1:1/");
    IniFile::write(ini, "Webservice", "Timeout", "5");
    setProgramIniPath(ini);
  }
  // The path is shared by the whole program, so it is reset before the temporary folder
  // disappears.
  void TearDown() override { setProgramIniPath(""); }

  TestUi testUi;
  TempDir dir;
  // Declared after `dir`, because its initial value is made from it.
  const std::string ini = dir.file("qdmain.ini");
};

TEST_F(WebService, SettingsComeFromTheIniFile)
{
  const Quadrell::Settings s = Quadrell::settings();
  // The slash at the end of Root is dropped, so that paths starting with a slash can be appended.
  EXPECT_EQ(s.root, "http://127.0.0.1:1");
  // The ini file holds seconds, the settings milliseconds. Without a file the default is 10
  // seconds.
  EXPECT_EQ(s.timeoutMs, 5000);
  EXPECT_EQ(GLOBAL().Webserver(), "http://127.0.0.1:1/quadrell/.net/");
  EXPECT_EQ(Quadrell::settings(dir.file("absent.ini")).timeoutMs, 10000);
}

TEST_F(WebService, TheReplyOfTheServiceComesBackChecked)
{
  LoopbackServer server(200, "5.12345|52.5\r\n");
  // The line end of the reply is removed before it is returned.
  EXPECT_EQ(Quadrell::XYToLngLat(server.url("/quadrell/.net/xytolnglat.aspx?grid=1&zone=31&x=1&y=2")),
            "5.12345|52.5");
  EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /quadrell/.net/xytolnglat.aspx?grid=1&zone=31&x=1&y=2 "
                                                        "HTTP/1.1"});
  // The same reply is not of the form another function relies on.
  EXPECT_EQ(Quadrell::LngLatToXY(server.url("/x")), "");
  EXPECT_EQ(Quadrell::LigtInNederland(server.url("/x")), "");
  // A reply of the wrong form gives an empty text without an alert, unlike a failed request.
  EXPECT_TRUE(testUi.shown().empty());
}

TEST_F(WebService, AnErrorStatusGivesAnEmptyReplyAndOneAlert)
{
  // The body "1" is one that the filter `inside` accepts, so the empty result comes from the
  // status alone.
  LoopbackServer server(500, "1");
  EXPECT_EQ(Quadrell::LigtInNederland(server.url("/geocheck.aspx")), "");
  EXPECT_EQ(Quadrell::LigtInNederland(server.url("/geocheck.aspx")), "");
  // Two calls failed, but the same message is shown once.
  EXPECT_EQ(testUi.texts("alert"),
            std::vector<std::string>{"The service at " + server.url("/geocheck.aspx") + " answered with HTTP status 500"});
}

TEST_F(WebService, AServiceThatDoesNotAnswerTimesOut)
{
  // Written after SetUp() and still used, so the timeout is read from the file when the call is
  // made.
  IniFile::write(ini, "Webservice", "Timeout", "0.3");
  // The last argument makes the server keep silent.
  LoopbackServer server(200, "", false);
  EXPECT_EQ(Quadrell::CEBACode(server.url("/dfs/stvorce/getcebacode.php?lng=5&lat=52")), "");
  EXPECT_EQ(testUi.texts("alert"),
            std::vector<std::string>{"No answer from " + server.url("/dfs/stvorce/getcebacode.php?lng=5&lat=52") +
                                     " within 0.3 seconds"});
}

TEST_F(WebService, AnAddressWithoutServiceHostSaysWhereToSetIt)
{
  EXPECT_EQ(Quadrell::ErnstigBedreigdeSoorten("/quadrell/.net/getrodelijstsoorten.aspx"), "");
  ASSERT_EQ(testUi.texts("alert").size(), 1u);
  EXPECT_NE(testUi.texts("alert")[0].find("[Webservice]"), std::string::npos);
  // Other schemes are never fetched.
  EXPECT_FALSE(httpGet("file:///etc/passwd").ok);
  EXPECT_FALSE(httpGet("ftp://127.0.0.1/x").ok);
  // https is taken: against a plain HTTP server it fails in the TLS handshake.
  LoopbackServer plain(200, "1");
  // Dropping the first four characters, "http", leaves "://" and the rest, which turns the
  // server's address into an https one.
  const HttpReply secure = httpGet("https" + plain.url("/").substr(4), {5000});
  EXPECT_FALSE(secure.ok);
  EXPECT_TRUE(secure.error.starts_with("No answer from https://127.0.0.1:")) << secure.error;
}

TEST_F(WebService, ALongReplyIsRefused)
{
  LoopbackServer server(200, std::string(5000, '1'));
  // The limits are 1000 milliseconds and 4096 bytes. The body of 5000 is refused, not cut to the
  // limit.
  const HttpReply reply = httpGet(server.url("/"), {1000, 4096});
  EXPECT_FALSE(reply.ok);
  EXPECT_NE(reply.error.find("longer than 4096 bytes"), std::string::npos) << reply.error;
}

struct ReplyCase
{
  // The filters share this signature: they return the cleaned reply, or an empty text when it is
  // refused.
  std::string (*check)(const std::string&);
  const char* reply;
  const char* kept;
};

class ReplyChecks : public testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyChecks, KeepOnlyTheDocumentedForm)
{
  EXPECT_EQ(GetParam().check(GetParam().reply), GetParam().kept);
}

using namespace Quadrell::replies;
// Line ends are stripped and the number of parts must be right: two for lngLat, three for xyZone
// with a zone that is not empty. A list of species numbers may end in a semicolon, but one part
// that is not a number refuses the whole list.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReplyChecks,
    testing::Values(ReplyCase{&gridCode, "5161-43\r\n", "5161-43"}, ReplyCase{&gridCode, "", ""},
                    ReplyCase{&gridCode, "<html>error</html>", ""}, ReplyCase{&gridCode, "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ", ""},
                    ReplyCase{&lngLat, "5.1|52.2", "5.1|52.2"}, ReplyCase{&lngLat, "5.1", ""},
                    ReplyCase{&lngLat, "5.1|x", ""}, ReplyCase{&lngLat, "1|2|3", ""},
                    ReplyCase{&xyZone, "155000|463000|31U", "155000|463000|31U"}, ReplyCase{&xyZone, "1|2", ""},
                    ReplyCase{&xyZone, "1|2|", ""}, ReplyCase{&xyZone, "1|2|<b>", ""},
                    ReplyCase{&inside, "1", "1"}, ReplyCase{&inside, "-1\n", "-1"}, ReplyCase{&inside, "3", ""},
                    ReplyCase{&inside, "yes", ""}, ReplyCase{&speciesNumbers, "12;345;6", "12;345;6"},
                    ReplyCase{&speciesNumbers, "12;345;", "12;345;"}, ReplyCase{&speciesNumbers, "12;a", ""},
                    ReplyCase{&speciesNumbers, "", ""}));

}  // namespace
