#pragma once
// Help topics: HTML pages shipped in the program's help folder, shown by topic number.

#include <string>

// The help folder: "help/" in the base folder of the executable.
std::string helpFolder();
// The page of `topic` in `folder` ("<topic>.html"), or the folder's
// "index.html" when the topic has no page of its own.
std::string helpPage(int topic, const std::string& folder = helpFolder());
// Shows the help topic in the help window.
void MYHELPTOPIC(int topic);
