#pragma once
// F1 in a dialog: the dialog's own help, as its Help button gives it.

#include <QObject>

class QDialog;

// Watches the whole application: F1 pressed in a dialog presses that dialog's
// Help button, or shows the topic the dialog names in its "helpTopic" property.
// Dialogs without either let the key go on.
class DialogHelpKey : public QObject
{
  Q_OBJECT

public:
  explicit DialogHelpKey(QObject* parent = nullptr);
  // Shows the help of `dialog`; false when it has none.
  static bool showHelpOf(QDialog& dialog);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
