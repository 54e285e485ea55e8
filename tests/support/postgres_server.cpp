#include "postgres_server.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kReadyPolls = 400;             // polls of the socket before giving up
constexpr long kPollNanoseconds = 50000000;  // 50 ms between polls
const char* const kPort = "5432";            // only names the socket file

// The programs of the newest PostgreSQL installed (Debian keeps them off PATH).
std::string programFolder()
{
  std::string best;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib/postgresql", error))
    if (fs::exists(entry.path() / "bin" / "initdb") && entry.path().string() > best)
      best = entry.path().string();
  return best.empty() ? std::string() : best + "/bin/";
}

} // namespace

PostgresServer::PostgresServer(const std::string& folder) : m_folder(folder + "pg/")
{
  const std::string bin = programFolder();
  if (bin.empty()) {
    m_error = "PostgreSQL is not installed (scripts/install-deps.sh installs it)";
    return;
  }
  fs::create_directories(m_folder);
  // The server refuses to run as root: the cluster then belongs to an
  // unprivileged user, who must be able to reach the folder.
  if (::geteuid() == 0) {
    const passwd* user = ::getpwnam("postgres");
    if (!user)
      user = ::getpwnam("nobody");
    if (!user) {
      m_error = "no unprivileged user to run PostgreSQL";
      return;
    }
    m_user = user->pw_name;
    ::chmod(folder.c_str(), 0711);
    if (::chown(m_folder.c_str(), user->pw_uid, user->pw_gid) != 0) {
      m_error = "cannot hand " + m_folder + " to " + m_user;
      return;
    }
  }
  if (!run({bin + "initdb", "-D", m_folder + "data", "-U", "postgres", "-A", "trust", "-E", "UTF8", "--locale=C",
            "--no-sync", "--no-instructions"},
           true)) {
    m_error = "initdb failed in " + m_folder;
    return;
  }
  if (!run({bin + "postgres", "-D", m_folder + "data", "-k", m_folder, "-p", kPort, "-c", "listen_addresses=",
            "-c", "fsync=off", "-c", "unix_socket_permissions=0777"},
           false)) {
    m_error = "the PostgreSQL server cannot be started";
    return;
  }
  const std::string probe = connectionText();
  for (int poll = 0; poll < kReadyPolls && !m_ready; ++poll) {
    m_ready = PQping(probe.c_str()) == PQPING_OK;
    if (!m_ready) {
      const timespec pause{0, kPollNanoseconds};
      nanosleep(&pause, nullptr);
    }
  }
  if (!m_ready)
    m_error = "the PostgreSQL server did not answer on " + m_folder;
}

PostgresServer::~PostgresServer()
{
  if (m_pid > 0) {
    // Fast shutdown: open sessions are ended.
    ::kill(m_pid, SIGINT);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
}

std::string PostgresServer::connectionText(const std::string& database) const
{
  return "host=" + m_folder + " port=" + kPort + " user=postgres dbname=" + database;
}

bool PostgresServer::execute(const std::string& sql, const std::string& database, std::string* error) const
{
  PGconn* connection = PQconnectdb(connectionText(database).c_str());
  bool ok = PQstatus(connection) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    PQclear(result);
  }
  if (!ok && error)
    *error = PQerrorMessage(connection);
  PQfinish(connection);
  return ok;
}

// Starts a program of the server as its user (through setpriv when we are
// root); with `wait` returns whether it ended well, otherwise keeps its id.
bool PostgresServer::run(const std::vector<std::string>& arguments, bool wait)
{
  std::vector<std::string> full;
  if (!m_user.empty())
    full = {"/usr/bin/setpriv", "--reuid=" + m_user, "--regid=" + m_user, "--clear-groups", "--"};
  full.insert(full.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : full)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The server's chatter goes to a file of the folder.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (m_folder + "server.log").c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, m_folder.c_str());
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return false;
  if (!wait) {
    m_pid = pid;
    return true;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
