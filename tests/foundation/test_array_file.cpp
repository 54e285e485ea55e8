/*
 * Checks the array files that CDASAVE writes and CDARESTORE reads, both against exact bytes and by
 * a round trip. A value is a one-letter tag followed by its data, and arrays hold further values
 * in the same form, so reading and writing are nested. Damaged input is a main concern: whatever
 * cannot be read becomes nil while the part already read is kept. One settings array and its
 * hand-written bytes serve several tests, which cut or garble them.
 */
#include "foundation/files/array_file.h"

#include <gtest/gtest.h>

#include <random>

#include "temp_dir.h"

namespace {

XbValue list(std::initializer_list<XbValue> values)
{
  return XbValue::array(std::make_shared<XbArray>(values));
}

XbValue num(double d) { return XbValue::number(d); }
XbValue txt(const char* s) { return XbValue::text(s); }

// Compares arrays by content through their elements, and other values with ==. It would never end
// on an array that holds itself, so that test compares bytes instead.
bool sameValue(const XbValue& a, const XbValue& b)
{
  if (a.type() != b.type())
    return false;
  if (!a.isArray())
    return a == b;
  const XbArray& x = *a.asArray();
  const XbArray& y = *b.asArray();
  if (x.size() != y.size())
    return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (!sameValue(x[i], y[i]))
      return false;
  return true;
}

// The settings of a species list: name, {0, 0}, {1, 250}, map name, empty text.
XbValue settings()
{
  return list({txt("Heukels"), list({num(0), num(0)}), list({num(1), num(250)}), txt("NL.map"), txt("")});
}

// The expected file of settings(), 67 bytes. Texts and arrays have a two-byte count with the low
// byte first, so 7 is 07 00; numbers are eight-byte doubles, also low byte first, so 250 ends in
// 40 6f 40.
std::string settingsBytes()
{
  // The lengths are given throughout because the texts hold NUL bytes, at which a plain literal
  // would end.
  const std::string zero(8, '\0');
  const std::string one("\0\0\0\0\0\0\xf0\x3f", 8);
  const std::string n250("\0\0\0\0\0\x40\x6f\x40", 8);
  return std::string("A\x05\x00", 3) + std::string("C\x07\x00", 3) + "Heukels" +
         std::string("A\x02\x00", 3) + "N" + zero + "N" + zero +
         std::string("A\x02\x00", 3) + "N" + one + "N" + n250 +
         std::string("C\x06\x00", 3) + "NL.map" + std::string("C\x00\x00", 3);
}

TEST(ArrayFile, SettingsArrayRoundTripsByteForByte)
{
  TempDir dir;
  const std::string file = dir.file("zudidedo.set");
  ASSERT_TRUE(CDASAVE(file, settings()));
  EXPECT_EQ(TempDir::read(file), settingsBytes());
  const XbValue back = CDARESTORE(file);
  EXPECT_TRUE(sameValue(back, settings()));
  // An empty text must come back as a text, not as nil.
  EXPECT_TRUE((*back.asArray())[4].isText());
}

TEST(ArrayFile, OtherTypesAreWrittenAsQuestionMark)
{
  TempDir dir;
  const std::string file = dir.file("cover.mem");
  const XbValue value = list({num(1), XbValue::date(XDate::fromYmd(2024, 2, 29)), XbValue(), txt("x"),
                              XbValue::logical(true), XbValue::logical(false)});
  ASSERT_TRUE(CDASAVE(file, value));
  // The date and the nil each become a bare "?", which reads back as nil, so the date is lost. The
  // 22 bytes are 3 for the array head, 9 for the number, 2, 4 for "x" and 4 for the two logicals.
  EXPECT_EQ(TempDir::read(file), std::string("A\x06\x00N\0\0\0\0\0\0\xf0\x3f??C\x01\x00xL1L0", 22));
  const XbValue back = CDARESTORE(file);
  ASSERT_TRUE(back.isArray());
  ASSERT_EQ(back.asArray()->size(), 6u);
  EXPECT_TRUE((*back.asArray())[1].isNil());
  EXPECT_TRUE(sameValue((*back.asArray())[3], txt("x")));
  EXPECT_TRUE((*back.asArray())[4].asLogical());
  EXPECT_TRUE((*back.asArray())[5].isLogical());
  EXPECT_FALSE((*back.asArray())[5].asLogical());
}

TEST(ArrayFile, ReadsTheTagsAsDocumented)
{
  struct Case
  {
    std::string bytes;
    XbValue expected;
  };
  const Case cases[] = {
      {std::string("M\x03\x00" "abc", 6), txt("abc")},
      {"L1", XbValue::logical(true)},
      {"Lx", XbValue::logical(false)},
      {std::string("A\xff\xff", 3), list({})},
      {std::string("C\xfe\xff", 3), txt("")},
      {"Z", XbValue()},
      {"", XbValue()},
      {std::string("A\x01\x00" "A\x01\x00" "L1", 8), list({list({XbValue::logical(true)})})},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const XbValue back = CDARESTORE(dir.write("case.sel", c.bytes));
    EXPECT_TRUE(sameValue(back, c.expected));
  }
}

TEST(ArrayFile, TruncatedFileGivesNilForWhatIsMissing)
{
  TempDir dir;
  const std::string bytes = settingsBytes();
  // Cut after the name: the array keeps its five elements, the last four nil.
  const XbValue cut = CDARESTORE(dir.write("cut.set", bytes.substr(0, 13)));
  EXPECT_TRUE(sameValue(cut, list({txt("Heukels"), XbValue(), XbValue(), XbValue(), XbValue()})));
  // Cut inside the second number of {1, 250}: that number and all after it are nil.
  const XbValue inner = CDARESTORE(dir.write("inner.set", bytes.substr(0, 48)));
  // Byte 48 is the first of the eight bytes of 250: its tag ends at 47, so a partly present number
  // counts as missing.
  EXPECT_TRUE(sameValue(inner, list({txt("Heukels"), list({num(0), num(0)}), list({num(1), XbValue()}),
                                     XbValue(), XbValue()})));
  for (size_t n = 0; n < bytes.size(); ++n) {
    const XbValue v = CDARESTORE(dir.write("any.set", bytes.substr(0, n)));
    // The array head is three bytes, tag and count. From there on an array results however little
    // follows; with less the whole value is nil.
    EXPECT_EQ(v.isArray(), n >= 3) << n;
  }
}

TEST(ArrayFile, MissingFileGivesNil)
{
  TempDir dir;
  EXPECT_TRUE(CDARESTORE(dir.file("none.sel")).isNil());
  EXPECT_FALSE(CDASAVE(dir.file("no/such/folder/a.sel"), settings()));
}

// The signed two-byte count holds 32767 at most, so the 40000 characters and elements are cut to
// that. A larger count would read back as negative.
TEST(ArrayFile, LongTextsAndArraysAreCutToTheCountField)
{
  TempDir dir;
  const std::string file = dir.file("long.set");
  auto big = std::make_shared<XbArray>(40000, num(1));
  ASSERT_TRUE(CDASAVE(file, list({XbValue::text(std::string(40000, 'x')), XbValue::array(big)})));
  const XbValue back = CDARESTORE(file);
  EXPECT_EQ((*back.asArray())[0].asText().size(), 32767u);
  EXPECT_EQ((*back.asArray())[1].asArray()->size(), 32767u);
}

TEST(ArrayFile, ArrayHoldingItselfIsWrittenOnce)
{
  TempDir dir;
  // The array holds a reference to itself, so a writer that followed it would never stop; the
  // inner one is written as "?". The element is cleared at the end because the cycle would
  // otherwise keep the memory from being freed.
  const XbValue outer = list({num(1), XbValue()});
  (*outer.asArray())[1] = outer;
  const std::string file = dir.file("self.set");
  ASSERT_TRUE(CDASAVE(file, outer));
  EXPECT_EQ(TempDir::read(file), std::string("A\x02\x00N\0\0\0\0\0\0\xf0\x3f?", 13));
  (*outer.asArray())[1] = XbValue();
}

TEST(ArrayFile, GarbledInputNeverCrashes)
{
  TempDir dir;
  // A fixed seed gives the same 500 garbled files on each run, so a failure can be repeated.
  std::mt19937 random(1105);
  const std::string good = settingsBytes();
  int arrays = 0;
  for (int i = 0; i < 500; ++i) {
    std::string bytes = good;
    for (int k = 0; k < 4; ++k)
      bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
    if (CDARESTORE(dir.write("garbled.set", bytes)).isArray())
      ++arrays;
  }
  // Makes sure that some files still got past the first tag; otherwise the loop would test little.
  EXPECT_GT(arrays, 0);
  std::string nested;
  // 5000 array heads, each announcing 32767 elements and followed by the next, so a reader that
  // recursed without a limit could exhaust the stack. The outermost array must still have its full
  // count.
  for (int i = 0; i < 5000; ++i)
    nested += std::string("A\xff\x7f", 3);
  const XbValue deep = CDARESTORE(dir.write("nested.set", nested));
  ASSERT_TRUE(deep.isArray());
  EXPECT_EQ(deep.asArray()->size(), 32767u);
}

} // namespace
