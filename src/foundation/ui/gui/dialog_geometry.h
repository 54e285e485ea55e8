#pragma once
// Geometry of the dialogs built in code: the documented pixel and character positions, drawn at one scale.

#include <cmath>

#include <QFont>

#include "foundation/ui/gui/qt_convert.h"

namespace dialog_geometry {

// Documented pixels are drawn 1.5 times larger, so that the Liberation fonts
// that stand in for the small Windows system fonts stay legible.
constexpr double kScale = 1.5;
// One text row and one text column of a dialog's controls, in documented pixels.
constexpr double kRow = 32;
constexpr double kColumn = 8;
// One row of a dialog's own extent (its FROM / TO rows), in documented pixels.
constexpr double kDialogRow = 14;

inline int px(double documented) { return static_cast<int>(std::lround(documented * kScale)); }
inline int rowY(double row) { return px(row * kRow); }
inline int columnX(double column) { return px(column * kColumn); }

// A Windows dialog font (negative height in pixels) at the dialog scale.
inline QFont dialogFont(const char* face, double height)
{
  FontSpec wanted;
  wanted.face = face;
  wanted.height = height * kScale;
  return qtFont(wanted);
}

} // namespace dialog_geometry
