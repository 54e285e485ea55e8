#pragma once
// The one-line input dialog of MSGGET: a label, an entry field, OK and Cancel.

#include <QDialog>

class QLineEdit;

class MsgGetDialog : public QDialog
{
  Q_OBJECT
public:
  MsgGetDialog(const QString& title, const QString& label, const QString& value, QWidget* parent = nullptr);
  QString value() const;

private:
  QLineEdit* m_value;
  int m_width = 0;  // the padded width of the value, 0 when it came unpadded
};
