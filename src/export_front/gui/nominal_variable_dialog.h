#pragma once
// Handle_As_Nominal32: the labels of the values of a nominal header variable.

#include <QDialog>

#include "export/header_cornell.h"

class QTableWidget;

class NominalVariableDialog : public QDialog
{
  Q_OBJECT
public:
  explicit NominalVariableDialog(const HeaderVariableField& field, QWidget* parent = nullptr);
  // The values and their labels, the empty ones filled from above.
  HeaderVariable variable() const;
  // Button 101: every empty label takes the nearest label above it; 103: all labels blank.
  void fill();
  void blank();

protected:
  void reject() override {}

private:
  std::vector<std::string> labels() const;
  void setLabels(const std::vector<std::string>& labels);

  std::vector<std::string> m_values;
  QTableWidget* m_table;
};
