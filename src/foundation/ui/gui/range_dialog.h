#pragma once
// The Range_of_items dialog of ITEM_RANGE: lower limit (101) and upper limit (102).

#include <string>

#include <QDialog>

class QLineEdit;

class RangeDialog : public QDialog
{
  Q_OBJECT
public:
  RangeDialog(const QString& lower, const QString& upper, const std::string& picture, bool numeric,
              QWidget* parent = nullptr);
  QString lower() const;
  QString upper() const;

private:
  QLineEdit* m_lower;
  QLineEdit* m_upper;
};
