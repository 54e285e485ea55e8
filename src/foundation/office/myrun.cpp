/*
 * Starts child processes with posix_spawn and turns their end into a ProgramRun. spawn() builds
 * the argument vector and uses a SpawnSetup for redirection, folder and signals; startProgram
 * stops there, while runProgram goes on to wait. Without time-out and keepWaiting it blocks in
 * waitpid; otherwise it polls, and endProgram ends a child that is late or no longer wanted.
 * noteStatus then reads the wait status, which has a meaning only once the child was reaped.
 */
#include "foundation/office/myrun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// posix_spawn's attribute and file-action objects, released on every path.
class SpawnSetup
{
public:
  explicit SpawnSetup(const RunOptions& options = {})
  {
    posix_spawn_file_actions_init(&m_actions);
    posix_spawnattr_init(&m_attributes);
    const std::string input = options.standardInput.empty() ? std::string("/dev/null") : options.standardInput;
    // The child carries out these actions in the order they were added, so relative input and
    // output paths count from our folder, not from options.folder.
    posix_spawn_file_actions_addopen(&m_actions, 0, input.c_str(), O_RDONLY, 0);
    if (!options.standardOutput.empty())
      posix_spawn_file_actions_addopen(&m_actions, 1, options.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    // The child changes folder; ours stays where it is.
    if (!options.folder.empty())
      posix_spawn_file_actions_addchdir_np(&m_actions, options.folder.c_str());
    // The program starts with the default signal handling, whatever ours is.
    sigset_t all;
    // Ignored signals would stay ignored across exec unless they are reset here.
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&m_attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&m_attributes, &none);
    // Both signal sets are disregarded without these flags.
    posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSetup()
  {
    posix_spawn_file_actions_destroy(&m_actions);
    posix_spawnattr_destroy(&m_attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &m_actions; }
  const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
  posix_spawn_file_actions_t m_actions;
  posix_spawnattr_t m_attributes;
};

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;

// A signal is no error when we ended the program ourselves. A program that catches SIGTERM and
// exits still gets its exitCode, next to timedOut or stopped.
void noteStatus(ProgramRun& run, const std::string& program, int status)
{
  if (WIFEXITED(status))
    run.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status) && !run.timedOut && !run.stopped)
    run.error = program + " ended on signal " + std::to_string(WTERMSIG(status));
}

// Asks the program to end, forces it after a second, and reaps it.
void endProgram(pid_t pid, int& status)
{
  kill(pid, SIGTERM);
  const Clock::time_point force = Clock::now() + std::chrono::seconds(1);
  // waitpid gives 0 while the child runs. Until it is reaped its process id cannot be reused, so
  // the later SIGKILL cannot hit another process.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= force) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

} // namespace

ProgramRun runProgram(const std::vector<std::string>& arguments)
{
  return runProgram(arguments, RunOptions{});
}

namespace {

// Starts the program; false with `run.error` when it could not start.
bool spawn(const std::vector<std::string>& arguments, const RunOptions& options, ProgramRun& run, pid_t& pid)
{
  if (arguments.empty() || arguments.front().empty()) {
    run.error = "No program to start";
    return false;
  }
  std::vector<char*> argv;
  // The pointers lead into `arguments`, which must stay unchanged until posix_spawn returns.
  for (const std::string& a : arguments)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const SpawnSetup setup(options);
  const char* program = arguments.front().c_str();
  const bool hasFolder = arguments.front().find('/') != std::string::npos;
  // The error number is the return value, not errno; only posix_spawnp searches PATH.
  const int error = hasFolder ? posix_spawn(&pid, program, setup.actions(), setup.attributes(), argv.data(), environ)
                              : posix_spawnp(&pid, program, setup.actions(), setup.attributes(), argv.data(), environ);
  if (error != 0) {
    run.error = "Cannot start " + arguments.front() + " (" + std::strerror(error) + ")";
    return false;
  }
  run.started = true;
  return true;
}

} // namespace

ProgramRun startProgram(const std::vector<std::string>& arguments, int* pid)
{
  ProgramRun run;
  pid_t started = 0;
  // Nothing here waits for the child; reaping it by its process id is left to the caller.
  if (spawn(arguments, RunOptions{}, run, started) && pid)
    *pid = started;
  return run;
}

ProgramRun runProgram(const std::vector<std::string>& arguments, const RunOptions& options)
{
  ProgramRun run;
  pid_t pid = 0;
  if (!spawn(arguments, options, run, pid))
    return run;
  int status = 0;
  if (!options.keepWaiting && options.timeoutSeconds <= 0) {
    pid_t waited = 0;
    // A signal handled by our process can interrupt the wait while the child still runs, so it is
    // repeated.
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != pid)
      run.error = "Lost track of " + arguments.front() + " (" + std::strerror(errno) + ")";
    else
      noteStatus(run, arguments.front(), status);
    return run;
  }
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(static_cast<long>(options.timeoutSeconds * 1000));
  // At least 1 ms, so that the loop does not spin: 0.1 gives 100, while 0.0005 gives 0 and is
  // raised to 1.
  const auto pause = std::chrono::milliseconds(std::max(1L, static_cast<long>(options.pollSeconds * 1000)));
  for (;;) {
    // Asked before the deadline, so a program that ended during the last pause does not count as
    // timed out.
    const pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited == pid)
      break;
    if (waited < 0 && errno != EINTR) {
      run.error = "Lost track of " + arguments.front() + " (" + std::strerror(errno) + ")";
      return run;
    }
    if (options.timeoutSeconds > 0 && Clock::now() >= deadline)
      run.timedOut = true;
    else if (options.keepWaiting && !options.keepWaiting())
      run.stopped = true;
    if (run.timedOut || run.stopped) {
      endProgram(pid, status);
      break;
    }
    std::this_thread::sleep_for(pause);
  }
  noteStatus(run, arguments.front(), status);
  return run;
}

bool MYRUN(const std::vector<std::string>& arguments)
{
  const ProgramRun run = runProgram(arguments);
  // exitCode stays -1 after a signal or a lost wait, so those give false too.
  return run.started && run.exitCode == 0;
}
