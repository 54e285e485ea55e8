#include "platform/table/work_area.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/codepage/dbase_code_page.h"
#include "table_fixture.h"
#include "temp_dir.h"

namespace {

// Runs a program from an argument vector and returns what it wrote to stdout.
std::string runProgram(std::vector<std::string> args, int& exitCode)
{
  int out[2];
  if (pipe(out) != 0)
    return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return text;
}

} // namespace

TEST(Gdal, ReadsTheValuesWeWrite)
{
  TempDir dir;
  const std::string path = dir.file("plots.dbf");
  ASSERT_TRUE(WorkArea::create(path, {{"NAME", 'C', 10, 0}, {"COUNT", 'N', 6, 0}, {"PRICE", 'N', 8, 2},
                                      {"WHEN", 'D', 8, 0}, {"FLAG", 'L', 1, 0}}));
  {
    auto area = openArea(path);
    area->appendBlank();
    area->putString("NAME", "Caf\x82");  // code page 850, as tables store text
    area->putDouble("COUNT", -12);
    area->putDouble("PRICE", 3.25);
    area->putDate("WHEN", XDate::fromYmd(2024, 2, 29));
    area->putBool("FLAG", true);
    area->appendBlank();
    area->putString("NAME", "Second");
    area->putDouble("PRICE", 1234.5);
    area->putBool("FLAG", false);
  }
  int rc = 0;
  const std::string out = runProgram({"ogrinfo", "-al", "-q", path}, rc);
  ASSERT_EQ(rc, 0) << out;
  const char* expected[] = {
      "OGRFeature(plots):0\n  NAME (String) = Caf\xc3\xa9\n  COUNT (Integer) = -12\n  PRICE (Real) = 3.25\n"
      "  WHEN (Date) = 2024/02/29\n  FLAG (String) = T\n",
      "OGRFeature(plots):1\n  NAME (String) = Second\n  COUNT (Integer) = (null)\n  PRICE (Real) = 1234.50\n"
      "  FLAG (String) = F\n",
  };
  for (const char* e : expected)
    EXPECT_NE(out.find(e), std::string::npos) << out;
}

// GDAL writes the text in the page its language driver mark names; the
// area tells the page and its text decodes to the same program text.
TEST(Gdal, TheCodePageATableDeclaresIsRead)
{
  TempDir dir;
  const std::string csv = dir.write("in.csv", "NAME,N\nErica dophei\xC3\xAB,1\n");
  const struct
  {
    const char* encoding;
    int codePage;
  } cases[] = {{"LDID/3", 1252}, {"LDID/87", 1252}, {"LDID/2", 850}, {"LDID/1", 437}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    const std::string table = dir.file("g" + std::to_string(++n) + ".dbf");
    int rc = 0;
    const std::string out = runProgram({"ogr2ogr", "-f", "ESRI Shapefile", table, csv, "-lco",
                                        std::string("ENCODING=") + c.encoding}, rc);
    ASSERT_EQ(rc, 0) << out;
    auto area = openArea(table, true, true);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->codePage(), c.codePage);
    EXPECT_EQ(codepage::tableTextToAnsi(area->getString("NAME").substr(0, 13), area->codePage()),
              "Erica dophei\xEB");
  }
  // Our own tables declare OEM 850.
  ASSERT_TRUE(WorkArea::create(dir.file("own.dbf"), {{"NAME", 'C', 10, 0}}).isOk());
  EXPECT_EQ(openArea(dir.file("own.dbf"), true, true)->codePage(), 850);
}

TEST(Gdal, WeReadATableGdalWrites)
{
  TempDir dir;
  const std::string csv = dir.write("in.csv", "NAME,COUNT,PRICE,WHEN\nOak,5,1.5,2021-03-04\nBeech,-7,,\n");
  int rc = 0;
  const std::string out = runProgram(
      {"ogr2ogr", "-f", "ESRI Shapefile", dir.file("gdal.dbf"), csv, "-oo", "AUTODETECT_TYPE=YES"}, rc);
  ASSERT_EQ(rc, 0) << out;
  auto area = openArea(dir.file("GDAL.DBF"), true, true);
  ASSERT_TRUE(area);
  ASSERT_EQ(area->recCount(), 2u);
  EXPECT_EQ(area->fields()[0].name, "NAME");
  EXPECT_EQ(area->fields()[2].type, 'N');
  EXPECT_EQ(area->getString("NAME").substr(0, 4), "Oak ");
  EXPECT_EQ(area->getDouble("COUNT"), 5.0);
  EXPECT_EQ(area->getDouble("PRICE"), 1.5);
  EXPECT_EQ(area->getDate("WHEN"), XDate::fromYmd(2021, 3, 4));
  ASSERT_TRUE(area->skip());
  EXPECT_EQ(area->getString("NAME").substr(0, 6), "Beech ");
  EXPECT_EQ(area->getDouble("COUNT"), -7.0);
  EXPECT_TRUE(area->getDate("WHEN").isEmpty());
  ASSERT_TRUE(area->skip());
  EXPECT_TRUE(area->eof());
}
