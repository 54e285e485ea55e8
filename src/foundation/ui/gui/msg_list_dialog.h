#pragma once
// The list choice of MSGLIST: a list box with Cancel and an action button, following the dialog's size.

#include <QDialog>

class QListWidget;
class QPushButton;

class MsgListDialog : public QDialog
{
  Q_OBJECT
public:
  MsgListDialog(const QStringList& items, const QString& title, const QString& actionCaption,
                QWidget* parent = nullptr);
  // Position of the chosen element, -1 when none.
  int chosen() const;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QListWidget* m_list;
  QPushButton* m_cancel;
  QPushButton* m_action;
};
