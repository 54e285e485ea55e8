#pragma once
// Checks shared by the tests of the XML writers: xmllint's verdict, counts of a text, a meter that cancels.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_ui.h"

// Whether xmllint reads the file as well-formed XML.
inline bool xmllintAccepts(const std::string& path)
{
  const std::string command = "xmllint --noout '" + path + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// What xmllint reads from the file at `xpath`, as UTF-8 (its XPath string value).
inline std::string xmllintValue(const std::string& path, const std::string& xpath)
{
  const std::string command = "xmllint --xpath 'string(" + xpath + ")' '" + path + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    ::pclose(pipe);
  }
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
