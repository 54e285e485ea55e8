/*
 * Checks that fonts, colours and line styles are kept by name in an ini file and fall back to
 * defaults when absent. A fake control receives the choices, and TestUi answers the dialogs from a
 * queue filled beforehand. An explicit ini path is used when given; otherwise the program's path
 * applies, which is shared state that a test sets back to empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/files/control_settings.h"
#include "foundation/files/program_ini.h"
#include "platform/ini/ini_file.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Keeps font and colour in plain fields the tests can read. The line style is fixed at 4 and
// cannot be set through this class.
class FakeControl : public SettingsControl
{
public:
  FontSpec font() const override { return m_font; }
  void setFont(const FontSpec& font) override { m_font = font; }
  long backColor() const override { return m_colour; }
  void setBackColor(long colour) override { m_colour = colour; }
  int lineStyle() const override { return 4; }

  FontSpec m_font{"Arial", 0, -10, false, false};
  long m_colour = 255;
};

TEST(ControlSettings, Defaults)
{
  TempDir dir;
  const std::string ini = dir.file("qd.ini");
  const FontSpec header = GETFONT("Edit_Header_Data", ini);
  // The default depends on the name: this header gets -5.72 and -13, while "Grid" gets -5.28 and
  // -12.
  EXPECT_EQ(header, (FontSpec{"Ms Sans Serif", -5.72, -13, true, false}));
  EXPECT_EQ(GETFONT("Grid", ini), (FontSpec{"Ms Sans Serif", -5.28, -12, true, false}));
  EXPECT_EQ(GETCOLOR("Grid", ini), 16777215);
  EXPECT_EQ(GETLINESTYLE("Grid", ini), 2);
  setProgramIniPath({});
  EXPECT_EQ(GETCOLOR("Grid"), 16777215) << "no ini file at all";
}

TEST(ControlSettings, ChosenSettingsAreRememberedPerName)
{
  TestUi ui;
  TempDir dir;
  const std::string ini = dir.file("qd.ini");
  FakeControl control;
  const FontSpec chosen{"Times New Roman", -6.5, -14, false, true};
  ui.answerFont(chosen);
  EXPECT_TRUE(SETFONT(control, "Grid", ini));
  EXPECT_EQ(control.m_font, chosen);
  EXPECT_EQ(IniFile::read(ini, "Fonts", "Grid"), "Times New Roman,-6.5,-14,.F.,.T.");
  // Saved as "Grid" and read as "grid": names are found without regard to case.
  EXPECT_EQ(GETFONT("grid", ini), chosen);
  ui.answerColor(65280);
  EXPECT_TRUE(SETCOLOR_(control, "Grid", ini));
  EXPECT_EQ(control.m_colour, 65280);
  EXPECT_EQ(GETCOLOR("Grid", ini), 65280);
  // Stores the style the control already has, 4, in place of the default 2; no answer is queued
  // for it.
  EXPECT_TRUE(SETLINESTYLE(control, "Grid", ini));
  EXPECT_EQ(GETLINESTYLE("Grid", ini), 4);
  ui.answerCancel();
  EXPECT_FALSE(SETFONT(control, "Other", ini));
  // A cancelled dialog must leave no key behind, or the default would be frozen under that name.
  EXPECT_FALSE(IniFile(ini).has("Fonts", "Other"));
}

TEST(ControlSettings, ParsesBlanksAroundFields)
{
  EXPECT_EQ(parseFont(" Courier New ,  -7 , -15 , .F. , .T. "), (FontSpec{"Courier New", -7, -15, false, true}));
  EXPECT_EQ(fontText(parseFont("Arial,-5.28,-12,.T.,.F.")), "Arial,-5.28,-12,.T.,.F.");
}

TEST(ControlSettings, ProgramIniPathIsUsedWhenNoneIsGiven)
{
  TestUi ui;
  TempDir dir;
  setProgramIniPath(dir.file("prog.ini"));
  FakeControl control;
  ui.answerColor(42);
  EXPECT_TRUE(SETCOLOR_(control, "Tree"));
  EXPECT_EQ(IniFile::read(dir.file("prog.ini"), "Colors", "Tree"), "42");
  setProgramIniPath({});
}

TEST(Rightclick, MenuChoosesFontOrColour)
{
  TestUi ui;
  TempDir dir;
  const std::string ini = dir.file("qd.ini");
  FakeControl control;
  // Choices count from 0, so 1 is "Select color". The menu takes the first queued answer and the
  // dialog it opens the next, hence this order.
  ui.answerChoice(1);
  ui.answerColor(123);
  RIGHTCLICK(40, 12, control, "Grid", ini);
  EXPECT_EQ(control.m_colour, 123);
  ASSERT_EQ(ui.texts("menu"), std::vector<std::string>{"Select font|Select color"});
  // The menu is placed 5 to the left of the click: 40 - 5 = 35, with the second coordinate
  // unchanged.
  EXPECT_EQ(ui.shown()[0].title, "35,12");
  ui.answerChoice(0);
  ui.answerFont({"Arial", 0, -20, true, true});
  RIGHTCLICK(40, 12, control, "Grid", ini);
  EXPECT_EQ(GETFONT("Grid", ini).height, -20);
  ui.answerCancel();
  RIGHTCLICK(40, 12, control, "Grid", ini);
  EXPECT_TRUE(ui.allAnswersUsed());
}

} // namespace
