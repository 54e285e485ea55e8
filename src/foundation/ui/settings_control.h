#pragma once
// A control whose font, background colour and line style the user may choose and the program remembers.

#include "foundation/ui/ui.h"

class SettingsControl
{
public:
  virtual ~SettingsControl() = default;
  virtual FontSpec font() const = 0;
  virtual void setFont(const FontSpec& font) = 0;
  // Windows colour number (0x00BBGGRR).
  virtual long backColor() const = 0;
  virtual void setBackColor(long colour) = 0;
  virtual int lineStyle() const = 0;
};
