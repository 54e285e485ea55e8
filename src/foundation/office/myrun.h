#pragma once
// MYRUN: starts a program from an argument vector (never through a shell) and waits for its end.

#include <functional>
#include <string>
#include <vector>

// The outcome of one program run.
struct ProgramRun
{
  bool started = false;
  int exitCode = -1;   // the program's exit status; -1 when it did not end by exit
  std::string error;   // why it did not start, or the signal that ended it
  bool timedOut = false;  // ended by us when the time-out passed
  bool stopped = false;   // ended by us on the caller's request
};

// How a program is started and waited for.
struct RunOptions
{
  std::string folder;          // working folder of the program; empty: ours
  std::string standardInput;   // file read as standard input; empty: /dev/null
  std::string standardOutput;  // file that receives standard output; empty: ours
  double timeoutSeconds = 0;   // 0: no time-out
  double pollSeconds = 0.1;    // interval between calls of keepWaiting
  // Called while the program runs; false ends the program (stopped).
  std::function<bool()> keepWaiting;
};

// Starts arguments[0] (a path, or a name looked up along PATH) with the
// arguments as given: blanks, quotes and shell signs reach the program as
// they are. Standard input is /dev/null; standard output and error are the
// program's own. Waits until the program ends.
ProgramRun runProgram(const std::vector<std::string>& arguments);
// The same with a working folder, an output file, a time-out and a stop
// request. A program ended by us gets SIGTERM, then SIGKILL when it is still
// there a second later; the call returns only after it is gone.
ProgramRun runProgram(const std::vector<std::string>& arguments, const RunOptions& options);
// Starts arguments[0] from the argument vector like runProgram and returns
// at once, without waiting for its end; `pid` receives its process id.
ProgramRun startProgram(const std::vector<std::string>& arguments, int* pid = nullptr);
// True when the program started and ended with exit code 0.
bool MYRUN(const std::vector<std::string>& arguments);
