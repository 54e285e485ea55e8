#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>

#include "foundation/office/myrun.h"
#include "office_fixture.h"
#include "temp_dir.h"

namespace {

TEST(MyRun, ArgumentsReachTheProgramAsTheyAre)
{
  TempDir dir;
  const std::vector<std::string> passed = {"two words", "it's \"quoted\"", "$HOME", "a;b|c && d", "*", "", "`id`"};
  std::vector<std::string> command = {QD_ARGV_PROBE, dir.file("args"), "0"};
  command.insert(command.end(), passed.begin(), passed.end());
  EXPECT_TRUE(MYRUN(command));
  EXPECT_EQ(nulSeparated(TempDir::read(dir.file("args"))), passed);
}

TEST(MyRun, OnlyExitCodeZeroIsSuccess)
{
  TempDir dir;
  const ProgramRun run = runProgram({QD_ARGV_PROBE, dir.file("args"), "3"});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_FALSE(MYRUN({QD_ARGV_PROBE, dir.file("args"), "3"}));
}

TEST(MyRun, AProgramThatCannotStartIsAFailureWithItsReason)
{
  TempDir dir;
  const ProgramRun missing = runProgram({dir.file("no-such-program"), "x"});
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.error.find("no-such-program"), std::string::npos) << missing.error;
  EXPECT_FALSE(MYRUN({dir.file("no-such-program")}));
  EXPECT_FALSE(MYRUN({}));
  // A file that is not executable does not start either.
  EXPECT_FALSE(MYRUN({dir.write("script.sh", "#!/bin/sh\nexit 0\n")}));
}

TEST(MyRun, AProgramStartedWithoutWaitingRunsOnItsOwn)
{
  TempDir dir;
  // The program waits at a gate that only this test opens after the start returned.
  const std::string gate = dir.file("gate");
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  int pid = -1;
  const ProgramRun run =
      startProgram({"sh", "-c", "read line < \"$1\"; printf '%s' \"$line\" > \"$2\"", "probe", gate, dir.file("out")}, &pid);
  ASSERT_TRUE(run.started) << run.error;
  ASSERT_GT(pid, 0);
  {
    std::ofstream open(gate);
    open << "passed\n";
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(TempDir::read(dir.file("out")), "passed");
  EXPECT_FALSE(startProgram({dir.file("no-such-loader")}).started);
}

TEST(MyRun, ANameWithoutFolderIsLookedUpAlongThePath)
{
  EXPECT_TRUE(MYRUN({"true"}));
  EXPECT_FALSE(MYRUN({"false"}));
}

TEST(MyRun, AProgramEndedBySignalIsAFailure)
{
  const ProgramRun run = runProgram({"sh", "-c", "kill -TERM $$"});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_NE(run.error.find("signal 15"), std::string::npos) << run.error;
}

}  // namespace
