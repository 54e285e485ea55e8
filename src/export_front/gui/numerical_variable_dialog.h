#pragma once
// Handle_As_Numerical: the name and missing value of a numerical header variable.

#include <QDialog>

#include "export/header_cornell.h"

class QCheckBox;
class QLineEdit;

class NumericalVariableDialog : public QDialog
{
  Q_OBJECT
public:
  // `field` gives the preset name and the missing value's form.
  explicit NumericalVariableDialog(const HeaderVariableField& field, QWidget* parent = nullptr);
  // The definition the entries make.
  HeaderVariable variable() const;
  // Checks the name; OK closes only with a name.
  void tryAccept();

private:
  QLineEdit* m_name;
  QCheckBox* m_flag;
  QLineEdit* m_missing;
};
