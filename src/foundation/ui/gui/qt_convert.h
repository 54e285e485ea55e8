#pragma once
// Conversions at the Qt boundary: ANSI text, remembered fonts and colour numbers, picker filters.

#include <string>

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include "foundation/ui/ui.h"

QString toQt(const std::string& ansi);
std::string fromQt(const QString& text);

// The font family that stands in for a Windows face (Liberation fonts for the
// faces Windows names); other faces unchanged.
QString fontFamilyFor(const std::string& windowsFace);
// A negative height is the character height in pixels.
QFont qtFont(const FontSpec& font);
// The chosen Qt font as a remembered font; the width is kept from `previous`.
FontSpec fontSpecOf(const QFont& font, const FontSpec& previous = {});

// Windows colour numbers hold 0x00BBGGRR.
QColor qtColor(long colour);
long colourNumber(const QColor& colour);

// "desc|pattern|..." as Qt name filters "desc (pattern pattern)".
QStringList qtFilters(const std::string& filter);
