/*
 * Reads and writes the look of a widget it does not own. The QPointer turns null when the widget
 * is destroyed; font() then falls back to the remembered font.
 */
#include "foundation/ui/gui/widget_control.h"

#include "foundation/ui/gui/qt_convert.h"

FontSpec WidgetControl::font() const
{
  return m_widget ? fontSpecOf(m_widget->font(), m_font) : m_font;
}

void WidgetControl::setFont(const FontSpec& font)
{
  m_font = font;
  if (m_widget)
    m_widget->setFont(qtFont(font));
}

long WidgetControl::backColor() const
{
  return m_widget ? colourNumber(m_widget->palette().color(m_widget->backgroundRole())) : 0;
}

void WidgetControl::setBackColor(long colour)
{
  if (!m_widget)
    return;
  QPalette palette = m_widget->palette();
  palette.setColor(m_widget->backgroundRole(), qtColor(colour));
  // Entry fields paint their background with Base, so the background role alone would not colour
  // them.
  palette.setColor(QPalette::Base, qtColor(colour));
  m_widget->setPalette(palette);
  m_widget->setAutoFillBackground(true);
}
