#include "foundation/ui/gui/dialog_title_width.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QMessageBox>

namespace {

// Room in pixels for the title bar's icon, its buttons and their margins.
constexpr int kTitleBarRoom = 120;

} // namespace

DialogTitleWidth::DialogTitleWidth(QObject* parent) : QObject(parent) {}

int DialogTitleWidth::neededWidth(const QDialog& dialog)
{
  // Title bars commonly draw their caption in bold.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(dialog.windowTitle()) + kTitleBarRoom;
}

void DialogTitleWidth::fit(QDialog& dialog)
{
  const int needed = neededWidth(dialog);
  if (dialog.minimumWidth() >= needed)
    return;
  // A fixed-size dialog grows too; its layout still decides the height.
  if (dialog.maximumWidth() < needed)
    dialog.setMaximumWidth(needed);
  dialog.setMinimumWidth(needed);
  if (dialog.width() < needed)
    dialog.resize(needed, dialog.height());
}

bool DialogTitleWidth::eventFilter(QObject* watched, QEvent* event)
{
  const bool titled = event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange;
  auto* dialog = titled ? qobject_cast<QDialog*>(watched) : nullptr;
  if (dialog && dialog->isWindow() && !qobject_cast<QMessageBox*>(dialog) &&
      (event->type() == QEvent::Show || dialog->isVisible()))
    fit(*dialog);
  return QObject::eventFilter(watched, event);
}
