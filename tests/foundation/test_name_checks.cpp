/*
 * Checks the rules for names typed by the user: databases, files, folders and table fields, and
 * the key that starts a blank cell. The name tests are tables of cases in which an empty or null
 * message means that the name is accepted. A fresh TestUi for each case collects the alerts, so
 * the return value and the message are checked together. Accepting a name must show nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ui/name_checks.h"
#include "test_ui.h"

namespace {

struct NameCase
{
  std::string name;
  std::string dbfAlert;   // empty: accepted
  std::string fileAlert;  // empty: accepted
};

TEST(NameChecks, DatabaseAndFileNames)
{
  // The dot is what separates the two checks: it is refused in a database name but allowed in a
  // file name. So "a.b=c" is stopped at the dot by one and at the equals sign by the other, as the
  // first illegal character is the one reported.
  const NameCase cases[] = {
      {"Veluwe", "", ""},
      {"  spaced name ", "", ""},
      {"v1.dbf", "Illegal character in database name (.)", ""},
      {"a*b", "Illegal character in database name (*)", "Illegal character in name (*)"},
      {"a/b", "Illegal character in database name (/)", "Illegal character in name (/)"},
      {"a\\b", "Illegal character in database name (\\)", "Illegal character in name (\\)"},
      {"x|", "Illegal character in database name (|)", "Illegal character in name (|)"},
      {"[x]", "Illegal character in database name ([)", "Illegal character in name ([)"},
      {"50%", "Illegal character in database name (%)", "Illegal character in name (%)"},
      {"a@b", "Illegal character in database name (@)", "Illegal character in name (@)"},
      {"a^b", "Illegal character in database name (^)", "Illegal character in name (^)"},
      {"a+b", "Illegal character in database name (+)", "Illegal character in name (+)"},
      {"f(x)", "Illegal character in database name (()", "Illegal character in name (()"},
      {"a=b", "Illegal character in database name (=)", "Illegal character in name (=)"},
      {"a.b=c", "Illegal character in database name (.)", "Illegal character in name (=)"},
      {"Auswahl m\xfc\xdf 1", "", ""},
      {"Dvo?\xe1k", "The database name holds a character that cannot be stored (or a ?).\r\n"
                     "Use the letters of Western European languages only",
       "The file name holds a character that cannot be stored (or a ?).\r\n"
       "Use the letters of Western European languages only"},
      {"   ", "Empty database name", "Empty file name"},
      {"", "Empty database name", "Empty file name"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE("[" + c.name + "]");
    TestUi ui;
    // The database check runs first, and the expected alerts below are gathered in that same
    // order.
    EXPECT_EQ(VALIDDBFNAME(c.name), c.dbfAlert.empty());
    EXPECT_EQ(VALIDFILENAME(c.name), c.fileAlert.empty());
    std::vector<std::string> expected;
    for (const std::string& a : {c.dbfAlert, c.fileAlert})
      if (!a.empty())
        expected.push_back(a);
    EXPECT_EQ(ui.texts("alert"), expected);
  }
}

TEST(NameChecks, FolderNamesAreOnePlainName)
{
  // Unlike the other names, an empty or blank folder is accepted. Dots are allowed inside a name,
  // but a name that is just "." or ".." after trimming is refused, since it would point to another
  // place.
  const struct
  {
    const char* name;
    const char* alert;  // empty: accepted
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"noord", ""},
      {" Noord 2.1 ", ""},
      {"Gr\xf6nland", ""},
      {"../../x", "Illegal character in folder name (/)"},
      {"a\\b", "Illegal character in folder name (\\)"},
      {"/etc", "Illegal character in folder name (/)"},
      {"..", "Illegal folder name (..)"},
      {" . ", "Illegal folder name (.)"},
      {"?", "The folder name holds a character that cannot be stored (or a ?).\r\n"
            "Use the letters of Western European languages only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestUi ui;
    EXPECT_EQ(VALIDFOLDERNAME(c.name), std::string(c.alert).empty());
    EXPECT_EQ(ui.texts("alert"), std::string(c.alert).empty() ? std::vector<std::string>()
                                                              : std::vector<std::string>{c.alert});
  }
}

TEST(NameChecks, SpeciesListWording)
{
  TestUi ui;
  // The second argument changes the wording of the alerts; the rules stay the same.
  EXPECT_FALSE(VALIDDBFNAME("a.b", true));
  EXPECT_FALSE(VALIDDBFNAME("", true));
  EXPECT_EQ(ui.texts("alert"),
            (std::vector<std::string>{"Illegal character in species list name (.)", "Empty species list name"}));
}

TEST(Chkfield, MessagesAndTitles)
{
  // A null text marks an accepted name. The titles show the name in upper case, including the
  // accented letter: E9 becomes C9.
  struct
  {
    const char* name;
    const char* text;
    const char* title;
  } cases[] = {
      {"RELEVE_NR", nullptr, nullptr},
      {"a1_b", nullptr, nullptr},
      {"", "A field name is required", "Alert"},
      {"1abc", "The first character can not be a number", "Error in field name 1ABC"},
      {"ab cd", "Character not valid: <space>", "Error in field name AB CD"},
      {"ab-cd", "Character not valid: -", "Error in field name AB-CD"},
      {"caf\xe9", "Character not valid: \xe9", "Error in field name CAF\xc9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestUi ui;
    EXPECT_EQ(CHKFIELD(c.name), c.text == nullptr);
    if (c.text) {
      // Stops here when nothing was shown, because the next lines read the first message.
      ASSERT_EQ(ui.shown().size(), 1u);
      EXPECT_EQ(ui.shown()[0].text, c.text);
      EXPECT_EQ(ui.shown()[0].title, c.title);
    } else {
      EXPECT_TRUE(ui.shown().empty());
    }
  }
}

TEST(Pushchar, StartsABlankCellWithTheTypedKey)
{
  // A result of 2 goes with a key that was placed, 1 with text left as it was. Placing overwrites
  // the first blank, so the cell keeps its width; an empty text grows to one character. The limit
  // for keys lies between 30, which is refused, and 31, which is placed.
  struct
  {
    std::string text;
    int key;
    int result;
    std::string after;
  } cases[] = {
      {"     ", 'a', 2, "a    "}, {"", 'x', 2, "x"},       {"abc  ", 'z', 1, "abc  "},
      {"     ", 13, 1, "     "}, {"     ", 30, 1, "     "}, {"  ", 31, 2, "\x1f "},
  };
  // Taken by value because PUSHCHAR changes the text it is given.
  for (auto c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(PUSHCHAR(c.text, c.key), c.result);
    EXPECT_EQ(c.text, c.after);
  }
}

} // namespace
