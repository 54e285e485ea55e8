#pragma once
// The icons of the program's bitmap resource names, taken from the installed icon theme.

#include <string>

class QIcon;

// The icon shown for a bitmap resource name of the menu, toolbar and dialogs.
QIcon bitmapIcon(const char* bitmap);
// The mark bitmaps of grids and lists, drawn so that no icon theme is needed:
// "deleted_" a red cross, "on_3" and "On_2" a green dot, "Off_2" an empty
// ring, "redpoint", "yellowpoint" and "greenpoint" small dots of their colour.
QIcon markIcon(const std::string& bitmap);
// Makes the icon theme the program draws from the current one.
void useTangoTheme();
