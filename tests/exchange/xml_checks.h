#pragma once
// Checks shared by the tests of the XML writers: xmllint's verdict, counts of a text, a meter that cancels.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "test_ui.h"

// Runs xmllint with `arguments` from an argument vector, so no quote in a
// path or a query reaches a shell; its output goes to `out` (errors are
// dropped). The exit status, -1 when it could not run.
inline int runXmllint(std::vector<std::string> arguments, std::string& out)
{
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0)
    return -1;
  arguments.insert(arguments.begin(), "xmllint");
  std::vector<char*> argv;
  for (std::string& a : arguments)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0)
      ::dup2(quiet, STDERR_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  char buffer[512];
  for (ssize_t n = 0; child > 0 && (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

// Whether xmllint reads the file as well-formed XML.
inline bool xmllintAccepts(const std::string& path)
{
  std::string out;
  return runXmllint({"--noout", path}, out) == 0;
}

// `text` as an XPath 1.0 string literal, which has no escapes: quoted with
// the kind of quote it lacks, or, holding both, joined by concat().
inline std::string xpathLiteral(const std::string& text)
{
  if (text.find('"') == std::string::npos)
    return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos)
    return "'" + text + "'";
  std::string joined = "concat(";
  size_t from = 0;
  for (size_t quote = text.find('"'); quote != std::string::npos; quote = text.find('"', from)) {
    joined += "\"" + text.substr(from, quote - from) + "\", '\"', ";
    from = quote + 1;
  }
  return joined + "\"" + text.substr(from) + "\")";
}

// What xmllint reads from the file at `xpath`, as UTF-8 (its XPath string value).
inline std::string xmllintValue(const std::string& path, const std::string& xpath)
{
  std::string out;
  runXmllint({"--xpath", "string(" + xpath + ")", path}, out);
  // xmllint ends its answer with a line end.
  if (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

// How often `what` stands in `text`.
inline size_t count(const std::string& text, const std::string& what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// Cancels the walk after `steps` rows.
class CancellingMeter : public SilentMeter
{
public:
  explicit CancellingMeter(long steps) : m_steps(steps) {}
  void set(long position) override
  {
    if (position > m_steps)
      cancel();
  }

private:
  long m_steps;
};
