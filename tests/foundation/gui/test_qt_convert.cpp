/*
 * Checks the conversions between the program's own values and Qt's: ANSI text, font faces and
 * sizes, colour numbers and file filters. Each is a plain function call, so no window is needed.
 */
#include <gtest/gtest.h>

#include "foundation/ui/gui/qt_convert.h"

namespace {

TEST(QtConvert, AnsiTextCrossesAsUnicode)
{
  EXPECT_EQ(toQt("relev\xe9"), QString::fromUtf8("relev\u00e9"));
  // The euro sign is byte 0x80 in Windows-1252 but absent from Latin-1, so a plain Latin-1
  // conversion would fail here.
  EXPECT_EQ(fromQt(QString::fromUtf8("\u00c9t\u00e9 \u20ac")), "\xc9t\xe9 \x80");
}

TEST(QtConvert, WindowsFacesBecomeLiberationFonts)
{
  const std::pair<const char*, const char*> cases[] = {
      {"Ms Sans Serif", "Liberation Sans"},   {"MS Sans Serif", "Liberation Sans"},
      {"Arial", "Liberation Sans"},           {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},     {"Arial Narrow", "Liberation Sans Narrow"},
      {"DejaVu Sans", "DejaVu Sans"},
  };
  for (const auto& [face, family] : cases)
    EXPECT_EQ(fontFamilyFor(face), family) << face;
}

TEST(QtConvert, FontsRoundTrip)
{
  const FontSpec wanted{"Ms Sans Serif", -5.72, -13, true, false};
  const QFont font = qtFont(wanted);
  EXPECT_EQ(font.family(), "Liberation Sans");
  EXPECT_EQ(font.pixelSize(), 13);
  EXPECT_TRUE(font.bold());
  // QFont cannot carry the width of -5.72, so it is taken from the second argument. Height 13
  // becomes negative again, while the face stays the substituted one.
  const FontSpec back = fontSpecOf(font, wanted);
  EXPECT_EQ(back.height, -13);
  EXPECT_EQ(back.width, -5.72) << "the width is kept";
  EXPECT_EQ(back.face, "Liberation Sans");
}

TEST(QtConvert, ColourNumbersAreBgr)
{
  EXPECT_EQ(qtColor(255), QColor(255, 0, 0));
  EXPECT_EQ(qtColor(0xff0000), QColor(0, 0, 255));
  // Red is the lowest byte: 1 + 2 * 256 + 3 * 65536 = 0x030201.
  EXPECT_EQ(colourNumber(QColor(1, 2, 3)), 0x030201);
  EXPECT_EQ(colourNumber(qtColor(16777215)), 16777215);
}

TEST(QtConvert, FiltersInQtForm)
{
  EXPECT_EQ(qtFilters("Text files (*.txt) |*.txt|All files (*.*) |*.*|"),
            (QStringList{"Text files (*.txt)", "All files (*.*)"}));
  // A label without its pattern gets it added in brackets, with spaces for semicolons; a label
  // that already shows it stays as it is.
  EXPECT_EQ(qtFilters("Tables|*.dbf;*.DBF|"), QStringList{"Tables (*.dbf *.DBF)"});
}

} // namespace
