/*
 * Types keys into a QLineEdit prepared by applyPicture() and compares the text left in it with the
 * expected text. One parameterized test serves two tables, one for text pictures and one for
 * numeric entries.
 */
#include "foundation/ui/gui/picture_entry.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Typing
{
  const char* picture;
  bool numeric;
  const char* typed;
  const char* shown;  // what the entry holds afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Typing.
// It makes a failing case show its picture and keys.
void PrintTo(const Typing& t, std::ostream* os) { *os << '"' << t.picture << "\" <- \"" << t.typed << '"'; }

class PictureEntry : public ::testing::TestWithParam<Typing>
{
};

// Keys go in one by one, as a user types them.
TEST_P(PictureEntry, TypedKeysFollowThePicture)
{
  const Typing& t = GetParam();
  QLineEdit edit;
  applyPicture(&edit, t.picture, t.numeric);
  QTest::keyClicks(&edit, QString::fromLatin1(t.typed));
  EXPECT_EQ(edit.text(), QString::fromLatin1(t.shown));
}

// Refused keys are dropped and typing goes on: "1a2b" under "9999" leaves "12". With "99/99" the
// slash is filled in and kept, so "1231" reads "12/31", whereas "@R" leaves the separators out of
// the text.
INSTANTIATE_TEST_SUITE_P(
    Templates, PictureEntry,
    ::testing::Values(Typing{"!!", false, "ab", "AB"}, Typing{"!!!!!!", false, "ab1-z", "AB1-Z"},
                      Typing{"@! XXXXXXXX", false, "ab 1z", "AB 1Z"}, Typing{"@!", false, "Pq", "PQ"},
                      Typing{"9999", false, "1a2b", "12"}, Typing{"999999", false, "12 x3", "123"},
                      Typing{"AA", false, "a1b", "ab"}, Typing{"NNN", false, "a-1Z", "a1Z"},
                      Typing{"XX", false, "a-", "a-"}, Typing{"Y", false, "xy", "Y"},
                      Typing{"L", false, "qf", "F"}, Typing{"99/99", false, "1231", "12/31"},
                      Typing{"@R 9999/99/99", false, "2024x0701", "20240701"},
                      Typing{"", false, "any text", "any text"}, Typing{"!!", false, "abc", "AB"}));

// A typed comma becomes the decimal point and a second one is dropped, so "1,2,3" gives "1.23".
// The picture does not limit the decimals here: "9999" still takes "12.5".
INSTANTIATE_TEST_SUITE_P(
    Numbers, PictureEntry,
    ::testing::Values(Typing{"", true, "12,5", "12.5"}, Typing{"", true, "-3,25", "-3.25"},
                      Typing{"", true, "1a2", "12"}, Typing{"", true, "1,2,3", "1.23"},
                      Typing{"@ 999999.99", true, "12,57", "12.57"}, Typing{"@ 99.9", true, "7,25x", "7.25"},
                      Typing{"9999", true, "1x2,5", "12.5"}, Typing{"@K 999999", true, "4x2", "42"},
                      Typing{"@ 99999", true, "-999", "-999"}));

} // namespace
