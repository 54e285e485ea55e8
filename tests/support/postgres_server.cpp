#include "postgres_server.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kTestAccount = "qdtest";
constexpr int kReadyPolls = 400;             // polls of the socket before giving up
constexpr long kPollNanoseconds = 50000000;  // 50 ms between polls

// The newest server installation: /usr/lib/postgresql/<version>/bin.
std::string serverBinaries()
{
  std::string best;
  int bestVersion = -1;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const int version = std::atoi(entry.path().filename().c_str());
    if (version > bestVersion && fs::exists(entry.path() / "bin" / "initdb")) {
      bestVersion = version;
      best = (entry.path() / "bin").string() + "/";
    }
  }
  return best;
}

std::string quoted(const std::string& value)
{
  std::string text = "'";
  for (const char c : value)
    text += c == '\'' || c == '\\' ? std::string(1, '\\') + c : std::string(1, c);
  return text + "'";
}

} // namespace

PostgresServer::PostgresServer(const std::string& folder, const std::string& user, const std::string& password)
    : m_user(user), m_password(password)
{
  const std::string binaries = serverBinaries();
  if (binaries.empty()) {
    m_error = "no PostgreSQL server installed (scripts/install-deps.sh installs it)";
    return;
  }
  m_socketFolder = folder + "pg";
  const std::string data = m_socketFolder + "/data", passwordFile = m_socketFolder + "/pw";
  fs::create_directories(m_socketFolder);
  std::ofstream(passwordFile) << password << "\n";
  if (geteuid() == 0) {
    const passwd* account = getpwnam(kTestAccount);
    if (!account) {
      m_error = std::string("no account ") + kTestAccount + " (scripts/install-deps.sh makes it)";
      return;
    }
    // The account passes through the test's folder to its own.
    chmod(folder.c_str(), 0711);
    chown(m_socketFolder.c_str(), account->pw_uid, account->pw_gid);
    chown(passwordFile.c_str(), account->pw_uid, account->pw_gid);
  }
  const bool made = spawnAndWait({binaries + "initdb", "-D", data, "-U", user, "--auth=scram-sha-256",
                                  "--pwfile=" + passwordFile, "-E", "UTF8", "--locale=C", "--no-sync"});
  fs::remove(passwordFile);
  if (!made) {
    m_error = "initdb failed";
    return;
  }
  m_pid = spawn({binaries + "postgres", "-D", data, "-k", m_socketFolder, "-p", std::to_string(kPort), "-c",
                 "listen_addresses=", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off"});
  if (m_pid <= 0) {
    m_error = "postgres cannot be started";
    return;
  }
  for (int poll = 0; poll < kReadyPolls && !m_ready; ++poll) {
    m_ready = PQping(connectionText("postgres").c_str()) == PQPING_OK;
    if (!m_ready) {
      const timespec pause{0, kPollNanoseconds};
      nanosleep(&pause, nullptr);
    }
  }
  if (!m_ready)
    m_error = "postgres did not answer";
}

PostgresServer::~PostgresServer()
{
  if (m_pid > 0) {
    // A fast shutdown: open sessions are ended.
    kill(m_pid, SIGINT);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
}

pid_t PostgresServer::spawn(const std::vector<std::string>& arguments)
{
  std::vector<std::string> all;
  if (geteuid() == 0)
    all = {"setpriv", std::string("--reuid=") + kTestAccount, std::string("--regid=") + kTestAccount,
           "--clear-groups", "--"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (m_socketFolder + "/server.log").c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool PostgresServer::spawnAndWait(const std::vector<std::string>& arguments)
{
  const pid_t pid = spawn(arguments);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string PostgresServer::connectionText(const std::string& database) const
{
  return "host=" + quoted(m_socketFolder) + " port=" + std::to_string(kPort) + " dbname=" + quoted(database) +
         " user=" + quoted(m_user) + " password=" + quoted(m_password);
}

bool PostgresServer::run(const std::string& database, const std::string& sql)
{
  PGconn* conn = PQconnectdb(connectionText(database).c_str());
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
      m_error = PQresultErrorMessage(result);
    PQclear(result);
  } else {
    m_error = PQerrorMessage(conn);
  }
  PQfinish(conn);
  return ok;
}

bool PostgresServer::createSpatialDatabase(const std::string& name)
{
  return run("postgres", "CREATE DATABASE \"" + name + "\"") && run(name, "CREATE EXTENSION postgis");
}

namespace {

// The shared server's folder: a short path, since the socket's path must fit in 107 bytes.
struct SharedServer
{
  SharedServer()
  {
    std::string templ = "/tmp/qdpg-XXXXXX";
    if (mkdtemp(templ.data()))
      folder = templ + "/";
    server = std::make_unique<PostgresServer>(folder, "lvd", "secret-pg");
  }
  ~SharedServer()
  {
    server.reset();
    std::error_code ec;
    if (!folder.empty())
      fs::remove_all(folder, ec);
  }
  std::string folder;
  std::unique_ptr<PostgresServer> server;
};

} // namespace

PostgresServer& sharedPostgresServer()
{
  static SharedServer shared;
  return *shared.server;
}
