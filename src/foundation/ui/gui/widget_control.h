#pragma once
// A widget seen as a control whose font, background colour and line style are remembered.

#include <QPointer>
#include <QWidget>

#include "foundation/ui/settings_control.h"

class WidgetControl : public SettingsControl
{
public:
  explicit WidgetControl(QWidget* widget, int lineStyle = 2) : m_widget(widget), m_lineStyle(lineStyle) {}

  FontSpec font() const override;
  void setFont(const FontSpec& font) override;
  long backColor() const override;
  void setBackColor(long colour) override;
  int lineStyle() const override { return m_lineStyle; }
  void setLineStyle(int style) { m_lineStyle = style; }

private:
  QPointer<QWidget> m_widget;
  FontSpec m_font;
  int m_lineStyle;
};
