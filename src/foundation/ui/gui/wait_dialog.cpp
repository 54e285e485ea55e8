/*
 * Sizes a fixed dialog from its first texts, then lets the running work replace the message
 * through setText().
 */
#include "foundation/ui/gui/wait_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>

#include "foundation/ui/gui/dialog_geometry.h"
#include "foundation/ui/gui/qt_convert.h"

WaitDialog::WaitDialog(const QString& message, const QString& title, QWidget* parent)
    : QDialog(parent, title.isEmpty() ? Qt::Dialog | Qt::FramelessWindowHint : Qt::Dialog)
{
  setWindowTitle(title);
  setFont(dialog_geometry::dialogFont("Ms Sans Serif", -9));
  const QFontMetrics metrics(font());
  // 3 rows without a caption, 4 with one; columns: the longer text plus 4.
  const int rows = title.isEmpty() ? 3 : 4;
  // "Please, wait..." without a title has 15 characters, which gives 19 columns and 3 rows. The
  // size is not computed again, so a longer text set later may be cut off.
  const int columns = static_cast<int>(std::max(message.size(), title.size())) + 4;
  setFixedSize(columns * metrics.averageCharWidth(), rows * metrics.height());
  m_message = new QLabel(message, this);
  m_message->setObjectName("message");
  m_message->setAlignment(Qt::AlignCenter);
  m_message->setGeometry(0, 0, width(), metrics.height() * 2);
}

void WaitDialog::setText(const std::string& text)
{
  m_message->setText(toQt(text));
  // The work keeps the event loop from running, so the new text would not be painted without this
  // call.
  QApplication::processEvents();
}

QString WaitDialog::text() const { return m_message->text(); }
