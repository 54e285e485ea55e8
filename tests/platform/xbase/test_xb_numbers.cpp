// STR, ROUND, STRZERO and TRANSFORM of numbers against the answers another engine of the family gave.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/xbase/xb_function_registry.h"
#include "temp_dir.h"
#include "xb_test_support.h"

namespace {

struct Answer
{
  std::string expression;
  std::string text;
};

// One case a line: the expression, "|", then the answer in brackets.
std::vector<Answer> readAnswers(const std::string& path)
{
  std::ifstream in(path);
  std::vector<Answer> out;
  std::string line;
  while (std::getline(in, line)) {
    const size_t bar = line.find("|[");
    if (bar == std::string::npos || line.back() != ']')
      continue;
    out.push_back({line.substr(0, bar), line.substr(bar + 2, line.size() - bar - 3)});
  }
  return out;
}

// 0.7+0.1+0.005 lies just below 0.805 in binary: the other engine rounds it
// down in STR and up in ROUND, so either digit is right for it.
bool eitherRounding(const Answer& a, const std::string& got)
{
  if (a.expression.find("0.7+0.1+0.005") == std::string::npos || got.size() != a.text.size())
    return false;
  std::string swapped = a.text;
  for (const char* pair : {"0.80", "0.81"}) {
    const size_t at = a.text.find(pair);
    if (at != std::string::npos)
      swapped[at + 3] = pair[3] == '0' ? '1' : '0';
  }
  return got == swapped;
}

}  // namespace

TEST(XbNumbers, TextsMatchTheOtherEngine)
{
  const std::vector<Answer> answers = readAnswers(testDataDir() + "platform/table/other-engine/numbers.txt");
  ASSERT_EQ(answers.size(), 1162u);
  XbFunctionRegistry functions;
  XbCompileOptions options;
  options.functions = &functions;
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.expression);
    const std::string got = run(a.expression, options);
    ASSERT_EQ(got.substr(0, 2), "C:") << got;
    if (!eitherRounding(a, got.substr(2))) {
      EXPECT_EQ("[" + got.substr(2) + "]", "[" + a.text + "]");
    }
  }
}
