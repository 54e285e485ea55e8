#pragma once
// Fits a line edit to an xBase picture: digits only for numbers, upper case for "@!", length of a template.

#include <string>

class QLineEdit;

void applyPicture(QLineEdit* edit, const std::string& picture, bool numeric);
