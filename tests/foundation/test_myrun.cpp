/*
 * Checks the two ways of starting another program: runProgram, with MYRUN as its yes-or-no form,
 * waits for the end, while startProgram returns at once. A probe program records the arguments it
 * receives and ends with the exit code it is told. The result keeps apart whether the program
 * started, how it ended and why it failed.
 */
#include <sys/stat.h>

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
  // A shell would split, expand or drop these; the same list coming back, empty string included,
  // shows that none stands in between.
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
  // An empty command is a failure, not a crash.
  EXPECT_FALSE(MYRUN({}));
  // A file that is not executable does not start either.
  EXPECT_FALSE(MYRUN({dir.write("script.sh", "#!/bin/sh\nexit 0\n")}));
}

TEST(MyRun, ANameWithoutFolderIsLookedUpAlongThePath)
{
  EXPECT_TRUE(MYRUN({"true"}));
  EXPECT_FALSE(MYRUN({"false"}));
}

TEST(MyRun, AProgramEndedBySignalIsAFailure)
{
  // The shell sends the signal to itself, so it did start but has no exit code; -1 stands for
  // that, and the error text names signal 15, SIGTERM.
  const ProgramRun run = runProgram({"sh", "-c", "kill -TERM $$"});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_NE(run.error.find("signal 15"), std::string::npos) << run.error;
}

TEST(MyRun, AStartedProgramRunsOnWithoutBeingWaitedFor)
{
  TempDir dir;
  // The probe writes its arguments into a pipe: reading it waits for the
  // program itself, not for the clock.
  const std::string pipe = dir.file("args");
  // Opening a pipe for reading blocks until a writer opens it, and reading goes on until the
  // writer closes it. An ordinary file could be read before the probe had written it.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const ProgramRun run = startProgram({QD_ARGV_PROBE, pipe, "0", "c:\\vegtool\\ecotyp.stu", "two words"});
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exitCode, -1) << "nobody waited for its end";
  EXPECT_EQ(nulSeparated(TempDir::read(pipe)), (std::vector<std::string>{"c:\\vegtool\\ecotyp.stu", "two words"}));
  // These failures must be reported at the call itself, although startProgram does not wait for a
  // program that does start.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{dir.file("no-such-program")}, std::vector<std::string>{"no-such-program-on-path"},
        std::vector<std::string>{dir.write("script.sh", "#!/bin/sh\nexit 0\n")}, std::vector<std::string>{}}) {
    SCOPED_TRACE(command.empty() ? std::string("nothing") : command.front());
    const ProgramRun failed = startProgram(command);
    EXPECT_FALSE(failed.started);
    EXPECT_FALSE(failed.error.empty());
  }
}

}  // namespace
