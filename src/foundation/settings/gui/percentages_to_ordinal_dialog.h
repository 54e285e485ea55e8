#pragma once
// The Percentages_to_ordinal dialog: the highest percentage of each ordinal value 0 to 9.

#include <vector>

#include <QDialog>

class QLineEdit;

class PercentagesToOrdinalDialog : public QDialog
{
  Q_OBJECT
public:
  explicit PercentagesToOrdinalDialog(const std::vector<double>& bounds, QWidget* parent = nullptr);
  // The ten bounds as entered; an empty or unreadable field counts 0.
  std::vector<double> bounds() const;

private:
  std::vector<QLineEdit*> m_fields;
};
