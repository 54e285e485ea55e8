#include "charts/gui/qt_canvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "foundation/ui/gui/qt_convert.h"

namespace {

QColor qtColor(GraColor c) { return ::qtColor(long(c)); }

} // namespace

QtCanvas::QtCanvas(QPainter& painter) : m_painter(painter)
{
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setRenderHint(QPainter::TextAntialiasing, true);
}

QFont QtCanvas::qtFont(const GraFont& font)
{
  QFont f(fontFamilyFor(font.face));
  f.setPixelSize(std::max(1, font.height < 0 ? -font.height : font.height));
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  if (font.width > 0) {
    // The average width of the face is about half its height; stretch to the width asked.
    int natural = std::max(1, int(QFontMetricsF(f).averageCharWidth()));
    f.setStretch(std::clamp(font.width * 100 / natural, 1, 4000));
  }
  return f;
}

double QtCanvas::textWidth(const std::string& text, const GraFont& font)
{
  return QFontMetricsF(qtFont(font), m_painter.device()).horizontalAdvance(toQt(text));
}

void QtCanvas::line(double x1, double y1, double x2, double y2, GraColor color, double width)
{
  QPen pen(qtColor(color), std::max(1.0, width));
  pen.setCapStyle(Qt::FlatCap);
  m_painter.setPen(pen);
  m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void QtCanvas::fillRect(double top, double left, double bottom, double right, GraColor color)
{
  m_painter.fillRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized(), qtColor(color));
}

void QtCanvas::fillPolygon(const std::vector<GraPoint>& points, GraColor color)
{
  QPolygonF poly;
  for (const auto& p : points)
    poly << QPointF(p.x, p.y);
  m_painter.setPen(Qt::NoPen);
  m_painter.setBrush(qtColor(color));
  m_painter.drawPolygon(poly);
  m_painter.setBrush(Qt::NoBrush);
}

void QtCanvas::pie(double top, double left, double bottom, double right, double startDeg, double sweepDeg,
                   GraColor color)
{
  // Qt counts from three o'clock, counter-clockwise, in sixteenths of a degree.
  m_painter.setRenderHint(QPainter::Antialiasing, true);
  m_painter.setPen(Qt::NoPen);
  m_painter.setBrush(qtColor(color));
  m_painter.drawPie(QRectF(QPointF(left, top), QPointF(right, bottom)), int((90 - startDeg) * 16),
                    int(-sweepDeg * 16));
  m_painter.setBrush(Qt::NoBrush);
  m_painter.setRenderHint(QPainter::Antialiasing, false);
}

void QtCanvas::ellipse(double top, double left, double bottom, double right, GraColor pen, double penWidth,
                       bool filled, GraColor fill)
{
  m_painter.setRenderHint(QPainter::Antialiasing, true);
  if (penWidth > 0)
    m_painter.setPen(QPen(qtColor(pen), penWidth));
  else
    m_painter.setPen(Qt::NoPen);
  m_painter.setBrush(filled ? QBrush(qtColor(fill)) : QBrush(Qt::NoBrush));
  m_painter.drawEllipse(QRectF(QPointF(left, top), QPointF(right, bottom)));
  m_painter.setBrush(Qt::NoBrush);
  m_painter.setRenderHint(QPainter::Antialiasing, false);
}

void QtCanvas::text(double x, double y, const std::string& text, const GraFont& font, GraColor color)
{
  if (text.empty())
    return;
  QFont f = qtFont(font);
  m_painter.setFont(f);
  m_painter.setPen(qtColor(color));
  m_painter.drawText(QPointF(x, y + QFontMetricsF(f, m_painter.device()).ascent()), toQt(text));
}

bool QtCanvas::image(const std::string& file, double top, double left, double bottom, double right)
{
  QImage picture(toQt(file));
  if (picture.isNull())
    return false;
  m_painter.drawImage(QRectF(QPointF(left, top), QPointF(right, bottom)), picture);
  return true;
}
