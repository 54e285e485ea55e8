#pragma once
// The icons of the program's bitmap resource names, taken from the installed icon theme.

class QIcon;

// The icon shown for a bitmap resource name of the menu, toolbar and dialogs.
QIcon bitmapIcon(const char* bitmap);
// Makes the icon theme the program draws from the current one.
void useTangoTheme();
