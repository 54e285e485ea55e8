/*
 * Checks how text is coded for export: markup characters and line breaks become references, other
 * control characters except the tab are dropped, and OEM text is converted to ANSI on request.
 * Each Case runs as a test of its own.
 */
#include "foundation/text/processstringexport.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
  // Becomes the suffix of the test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // A std::string and not a C string, because the nul_dropped case carries a zero byte and gives
  // its length, 3, explicitly.
  std::string text;
  // True converts from the DOS code page, so 0x81 becomes 0xFC; false leaves high bytes as they
  // are.
  bool oem;
  std::string coded;
};

class ProcessStringExport : public ::testing::TestWithParam<Case>
{
};

TEST_P(ProcessStringExport, CodesTheText)
{
  EXPECT_EQ(PROCESSSTRINGEXPORT(GetParam().text, GetParam().oem), GetParam().coded);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ProcessStringExport,
    ::testing::Values(Case{"plain", "Calluna vulgaris", true, "Calluna vulgaris"},
                      Case{"entities", "a<b>c&d", true, "a&lt;b&gt;c&amp;d"},
                      // The two quotes are crossed, as the program's readers expect.
                      Case{"double_quote", "say \"hi\"", true, "say &apos;hi&apos;"},
                      Case{"single_quote", "O'Neil", true, "O&quot;Neil"},
                      Case{"entity_text_kept_apart", "&amp;", true, "&amp;amp;"},
                      // Line breaks stay on the value's one line, as references.
                      Case{"line_breaks_referenced", "one\r\ntwo\r\nthree", true, "one&#13;&#10;two&#13;&#10;three"},
                      Case{"lone_breaks_referenced", "one\ntwo\rthree", true, "one&#10;two&#13;three"},
                      Case{"nul_dropped", std::string("a\0b", 3), true, "ab"},
                      Case{"controls_dropped", "a\x01\x1b\x1f" "b\tc", true, "ab\tc"},
                      Case{"oem_converted", "T\x81xen", true, "T\xFCxen"},
                      Case{"ansi_left_alone", "T\xFCxen", false, "T\xFCxen"},
                      Case{"empty", "", true, ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
