#include "ftp_server.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Debian's interpreter, which has the packaged pyftpdlib and pyOpenSSL.
const char* const kPython = "/usr/bin/python3";

// Binds port 0, prints the port it got, then serves until it is ended. The
// control folder holds sizes.json and names.json, read at every call, and
// for TLS the certificate made at start (ca.pem).
const char* const kScript = R"(
import sys, os, json, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.servers import FTPServer
import threading, time
logging.disable(logging.CRITICAL)
home, user, password, control, security = sys.argv[1:6]
# The server ends with the test program, even when that one dies.
parent = os.getppid()
def watch():
    while os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)
threading.Thread(target=watch, daemon=True).start()
def table(name):
    try:
        with open(os.path.join(control, name)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}
class FS(AbstractedFS):
    def listdir(self, path):
        return list(AbstractedFS.listdir(self, path)) + table("names.json").get(self.fs2ftp(path), [])
    def getsize(self, path):
        return table("sizes.json").get(self.fs2ftp(path), AbstractedFS.getsize(self, path))
handler = FTPHandler
if security == "tls":
    from OpenSSL import crypto
    from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(86400)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
                         crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE")])
    cert.sign(key, "sha256")
    pem = os.path.join(control, "server.pem")
    with open(pem, "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key) + crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    with open(os.path.join(control, "ca.pem"), "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    class TlsData(TLS_DTPHandler):
        # The client's handshake on a data connection may come before the command.
        def readable(self):
            if self._ssl_requested and not self._ssl_established:
                return True
            return super().readable()
    class Tls(TLS_FTPHandler):
        # Clients reuse the control connection's TLS session on data connections.
        @classmethod
        def get_ssl_context(cls):
            if cls.ssl_context is None:
                super().get_ssl_context()
                cls.ssl_context.set_session_id(b"quadrell-test")
            return cls.ssl_context
    Tls.dtp_handler = TlsData
    Tls.certfile = pem
    handler = Tls
auth = DummyAuthorizer()
auth.add_user(user, password, home, perm="elradfmwM")
handler.authorizer = auth
handler.abstracted_fs = FS
handler.passive_ports = None
handler.auth_failed_timeout = 0
server = FTPServer(("127.0.0.1", 0), handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

std::string quoted(const std::string& text)
{
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

} // namespace

FtpServer::FtpServer(const std::string& home, const std::string& user, const std::string& password, Security security)
    : m_home(home.ends_with('/') ? home : home + "/")
{
  std::filesystem::create_directories(home);
  m_control = std::filesystem::path(home).parent_path().string() + ".control/";
  std::filesystem::create_directories(m_control);
  writeControl();
  int out[2];
  if (::pipe(out) != 0)
    return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string python = kPython, flag = "-c", script = kScript;
  std::string h = home, u = user, p = password, c = m_control;
  std::string s = security == Security::Tls ? "tls" : "plain";
  char* argv[] = {python.data(), flag.data(), script.data(), h.data(), u.data(), p.data(), c.data(), s.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kPython, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return;
  }
  m_pid = pid;
  // The first line is the port; a server that fails to start closes the pipe.
  std::string line;
  char ch = 0;
  while (::read(out[0], &ch, 1) == 1 && ch != '\n')
    line += ch;
  ::close(out[0]);
  m_port = line.empty() ? 0 : std::atoi(line.c_str());
  if (security == Security::Tls && m_port > 0)
    m_certificate = m_control + "ca.pem";
}

FtpServer::~FtpServer()
{
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(m_control, ignored);
}

void FtpServer::setListedSize(const std::string& path, long long size)
{
  m_sizes[path] = size;
  writeControl();
}

void FtpServer::addListedName(const std::string& folder, const std::string& name)
{
  m_names[folder].push_back(name);
  writeControl();
}

void FtpServer::resetListings()
{
  m_sizes.clear();
  m_names.clear();
  writeControl();
}

void FtpServer::writeControl() const
{
  std::string sizes = "{", names = "{";
  for (const auto& [path, size] : m_sizes)
    sizes += (sizes.size() > 1 ? ", " : "") + quoted(path) + ": " + std::to_string(size);
  for (const auto& [folder, list] : m_names) {
    std::string items;
    for (const std::string& name : list)
      items += (items.empty() ? "" : ", ") + quoted(name);
    names += (names.size() > 1 ? ", " : "") + quoted(folder) + ": [" + items + "]";
  }
  std::ofstream(m_control + "sizes.json") << sizes << "}";
  std::ofstream(m_control + "names.json") << names << "}";
}

void FtpServer::clear()
{
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(m_home, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  resetListings();
}

namespace {

// A server and the folder it serves, both gone when the program ends.
struct SharedServer
{
  explicit SharedServer(FtpServer::Security security)
  {
    std::string folder = (std::filesystem::temp_directory_path() / "qdftp-XXXXXX").string();
    if (::mkdtemp(folder.data()))
      root = folder + "/";
    server = std::make_unique<FtpServer>(root + "home/", "Quadrell", "Vorlamp", security);
  }
  ~SharedServer()
  {
    server.reset();
    std::error_code ignored;
    if (!root.empty())
      std::filesystem::remove_all(root, ignored);
  }
  std::string root;
  std::unique_ptr<FtpServer> server;
};

} // namespace

FtpServer& sharedFtpServer(FtpServer::Security security)
{
  if (security == FtpServer::Security::Plain) {
    static SharedServer plain(FtpServer::Security::Plain);
    return *plain.server;
  }
  static SharedServer tls(FtpServer::Security::Tls);
  return *tls.server;
}
