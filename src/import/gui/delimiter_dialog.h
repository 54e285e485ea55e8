#pragma once
// DelimiterDialog: Import_Delimiter, the delimiter of a text file of header data.

#include <QDialog>

class QRadioButton;

class DelimiterDialog : public QDialog
{
public:
  explicit DelimiterDialog(QWidget* parent = nullptr);
  // The chosen delimiter's position: 0 Comma, 1 Tab, 2 Semicolon, 3 Blank.
  int choice() const;
  static void install();

private:
  QRadioButton* m_choices[4] = {};
};
