#include "foundation/files/control_settings.h"

#include <cstdlib>
#include <vector>

#include "foundation/files/program_ini.h"
#include "foundation/text/xbase_text.h"
#include "platform/ini/ini_file.h"

namespace {

constexpr const char* kFonts = "Fonts";
constexpr const char* kColors = "Colors";
constexpr const char* kLinestyles = "Linestyles";
constexpr const char* kHeaderFontName = "Edit_Header_Data";
constexpr const char* kHeaderFont = "Ms Sans Serif, -5.72, -13, .T., .F.";
constexpr const char* kDefaultFont = "Ms Sans Serif, -5.28, -12, .T., .F.";
constexpr long kWhite = 16777215;
constexpr int kDefaultLineStyle = 2;
// Decimals written for font widths and heights.
constexpr int kFontDecimals = 6;
// The context menu opens this many pixels above the click.
constexpr int kMenuRowOffset = 5;

std::string iniOf(const std::string& iniPath) { return iniPath.empty() ? programIniPath() : iniPath; }

bool remember(const std::string& iniPath, const char* section, const std::string& name, const std::string& value)
{
  const std::string ini = iniOf(iniPath);
  return !ini.empty() && IniFile::write(ini, section, name, value);
}

std::string recalled(const std::string& iniPath, const char* section, const std::string& name)
{
  const std::string ini = iniOf(iniPath);
  return ini.empty() ? std::string() : IniFile::read(ini, section, name);
}

} // namespace

std::string fontText(const FontSpec& font)
{
  return font.face + "," + xbase_text::numberText(font.width, kFontDecimals) + "," +
         xbase_text::numberText(font.height, kFontDecimals) + "," +
         (font.bold ? ".T." : ".F.") + "," + (font.italic ? ".T." : ".F.");
}

FontSpec parseFont(const std::string& text)
{
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    fields.push_back(xbase_text::trim(text.substr(start, comma - start)));
    start = comma + 1;
  }
  fields.push_back(xbase_text::trim(text.substr(start)));
  fields.resize(5);
  FontSpec font;
  font.face = fields[0];
  font.width = std::strtod(fields[1].c_str(), nullptr);
  font.height = std::strtod(fields[2].c_str(), nullptr);
  font.bold = fields[3] == ".T.";
  font.italic = fields[4] == ".T.";
  return font;
}

bool SETFONT(SettingsControl& control, const std::string& name, const std::string& iniPath)
{
  FontSpec font = control.font();
  if (!ui().chooseFont(font))
    return false;
  control.setFont(font);
  remember(iniPath, kFonts, name, fontText(font));
  return true;
}

FontSpec GETFONT(const std::string& name, const std::string& iniPath)
{
  const std::string stored = recalled(iniPath, kFonts, name);
  if (!stored.empty())
    return parseFont(stored);
  return parseFont(name == kHeaderFontName ? kHeaderFont : kDefaultFont);
}

bool SETCOLOR_(SettingsControl& control, const std::string& name, const std::string& iniPath)
{
  long colour = control.backColor();
  if (!ui().chooseColor(colour))
    return false;
  control.setBackColor(colour);
  remember(iniPath, kColors, name, std::to_string(colour));
  return true;
}

long GETCOLOR(const std::string& name, const std::string& iniPath)
{
  const std::string stored = recalled(iniPath, kColors, name);
  return stored.empty() ? kWhite : std::strtol(stored.c_str(), nullptr, 10);
}

bool SETLINESTYLE(const SettingsControl& control, const std::string& name, const std::string& iniPath)
{
  return remember(iniPath, kLinestyles, name, std::to_string(control.lineStyle()));
}

int GETLINESTYLE(const std::string& name, const std::string& iniPath)
{
  const std::string stored = recalled(iniPath, kLinestyles, name);
  return stored.empty() ? kDefaultLineStyle : static_cast<int>(std::strtol(stored.c_str(), nullptr, 10));
}

void RIGHTCLICK(int row, int column, SettingsControl& control, const std::string& name, const std::string& iniPath)
{
  switch (ui().popupMenu({"Select font", "Select color"}, row - kMenuRowOffset, column)) {
  case 0:
    SETFONT(control, name, iniPath);
    break;
  case 1:
    SETCOLOR_(control, name, iniPath);
    break;
  default:
    break;
  }
}
