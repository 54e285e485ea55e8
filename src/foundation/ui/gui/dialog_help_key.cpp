/*
 * Gives F1 in a dialog the effect of that dialog's Help button. The filter finds the dialog from
 * the widget that received the key, and showHelpOf then clicks a button or falls back to the
 * "helpTopic" property. The key is swallowed only when one of these applied.
 */
#include "foundation/ui/gui/dialog_help_key.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

#include "foundation/ui/ui.h"

namespace {

// The dialogs' Help buttons carry the control number 998 or the caption "&Help".
bool isHelpButton(const QAbstractButton& button)
{
  return button.objectName() == "c998" || button.text() == "&Help" || button.text() == "Help";
}

} // namespace

DialogHelpKey::DialogHelpKey(QObject* parent) : QObject(parent) {}

bool DialogHelpKey::showHelpOf(QDialog& dialog)
{
  // The search also reaches buttons in child dialogs, so the window() test keeps to this dialog's
  // own.
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    if (isHelpButton(*button) && button->isEnabled() && button->window() == &dialog) {
      button->click();
      return true;
    }
  const QVariant topic = dialog.property("helpTopic");
  if (topic.isValid() && topic.toInt() > 0) {
    ui().showHelpTopic(topic.toInt());
    return true;
  }
  return false;
}

bool DialogHelpKey::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
      static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
    return QObject::eventFilter(watched, event);
  // Receivers that are not widgets give null here, and the key passes on.
  auto* widget = qobject_cast<QWidget*>(watched);
  auto* dialog = widget ? qobject_cast<QDialog*>(widget->window()) : nullptr;
  if (dialog && showHelpOf(*dialog))
    return true;
  return QObject::eventFilter(watched, event);
}
