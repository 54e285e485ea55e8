/*
 * Checks that PROCESSSTRINGIMPORT turns coded text back into plain text: case by case, then on
 * what PROCESSSTRINGEXPORT wrote, and last for the change of code page. With false as second
 * argument the decoded bytes keep their code page; without it the result goes from ANSI to OEM.
 */
#include "import/processstringimport.h"

#include <gtest/gtest.h>

#include "foundation/text/processstringexport.h"

namespace {

TEST(ProcessStringImport, DecodesTheWritersEntitiesWithTheQuotesCrossed)
{
  const struct
  {
    const char* name;
    const char* coded;
    const char* plain;
  } cases[] = {
      {"ampersand", "Doing &amp; Segal", "Doing & Segal"},
      {"word between double quotes", "a &apos;word&apos; here", "a \"word\" here"},
      {"single quote", "Tüxen&quot;s", "Tüxen's"},
      {"angle brackets", "&lt;5 &gt;2", "<5 >2"},
      {"line break written raw", "first\r\nsecond", "first; second"},
      {"line breaks as references", "first&#13;&#10;second&#10;third", "first\r\nsecond\nthird"},
      {"decimal and hexadecimal references", "&#84;&#xFC;xen &#x20AC;5", "T\xFCxen \x80" "5"},
      {"a character the code page lacks", "&#1488;leph", "?leph"},
      {"coded reference text comes back as it was given", "&amp;#10;", "&#10;"},
      {"not a reference", "&#; &#x; &#12a; &#99999999;", "&#; &#x; &#12a; &#99999999;"},
      {"coded entity text comes back as it was given", "&amp;lt;b&amp;gt;", "&lt;b&gt;"},
      {"no entity", "Calluna vulgaris", "Calluna vulgaris"},
      {"lone ampersand", "a & b", "a & b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Decoding goes over the text once: &amp;#10; becomes &#10; and must stay so, since a second
    // round would make it a line break.
    EXPECT_EQ(PROCESSSTRINGIMPORT(c.coded, false), c.plain);
  }
}

TEST(ProcessStringImport, ReadsBackWhatTheWriterWrote)
{
  for (const char* text : {"Doing & Segal", "\"quoted\" and 'single'", "<tag>", "&lt; stays literal", "&amp;&amp;",
                           "first\r\nsecond\nthird\r", "&#10; stays literal", "plain", ""}) {
    SCOPED_TRACE(text);
    // A raw line break is read as "; ", so the texts with CR and LF come back whole only if the
    // writer codes them as references.
    EXPECT_EQ(PROCESSSTRINGIMPORT(PROCESSSTRINGEXPORT(text, false), false), text);
  }
}

TEST(ProcessStringImport, ConvertsAnsiToOemOnlyWhenAsked)
{
  const std::string ansi = "T\xFCxen";  // ü in Windows-1252
  EXPECT_EQ(PROCESSSTRINGIMPORT(ansi, false), ansi);
  EXPECT_EQ(PROCESSSTRINGIMPORT(ansi), "T\x81xen");  // ü in code page 437/850
}

} // namespace
