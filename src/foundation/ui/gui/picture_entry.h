#pragma once
// Fits a line edit to an xBase picture: its template position by position, upper case for "@!", numbers with a point or comma as decimal sign.

#include <string>

class QLineEdit;

// Text entries take at each position what the template's character there
// allows (9 # digits, A letters, N letters and digits, L and Y logicals, !
// any in upper case, X any); a literal of the template goes in by itself,
// and with "@R" it is left out. Numbers take a sign, digits and one decimal
// sign, a comma typed becoming a point. A template also limits the length.
void applyPicture(QLineEdit* edit, const std::string& picture, bool numeric);
