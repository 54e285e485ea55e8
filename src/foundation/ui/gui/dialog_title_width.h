#pragma once
// Dialogs at least as wide as their caption, so the title bar does not cut it.

#include <QObject>

class QDialog;

// Watches the whole application: a dialog that is shown, or whose caption
// changes while it is shown (the steps of a wizard), is widened to the width
// its caption needs beside the title bar's icon and buttons. Message boxes
// size themselves to their caption already.
class DialogTitleWidth : public QObject
{
  Q_OBJECT

public:
  explicit DialogTitleWidth(QObject* parent = nullptr);
  // The width a window needs to show `dialog`'s caption whole.
  static int neededWidth(const QDialog& dialog);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  static void fit(QDialog& dialog);
};
