#pragma once
// Fonts, colours and line styles chosen per control and remembered in the ini file under the control's name.

#include <string>

#include "foundation/ui/settings_control.h"

// Each function takes the ini file's path; an empty path means the program's
// ini file (programIniPath()). Without any ini file nothing is remembered.

// Font text "face,width,height,bold,italic" (logicals as ".T."/".F.") and back.
std::string fontText(const FontSpec& font);
FontSpec parseFont(const std::string& text);

// Asks for a font, starting from the control's; on OK applies and remembers it.
bool SETFONT(SettingsControl& control, const std::string& name, const std::string& iniPath = {});
FontSpec GETFONT(const std::string& name, const std::string& iniPath = {});
// Asks for a background colour; on OK applies and remembers it.
bool SETCOLOR_(SettingsControl& control, const std::string& name, const std::string& iniPath = {});
long GETCOLOR(const std::string& name, const std::string& iniPath = {});
// Remembers the control's line style.
bool SETLINESTYLE(const SettingsControl& control, const std::string& name, const std::string& iniPath = {});
int GETLINESTYLE(const std::string& name, const std::string& iniPath = {});
// The context menu of a control: "Select font" and "Select color".
void RIGHTCLICK(int row, int column, SettingsControl& control, const std::string& name,
                const std::string& iniPath = {});
