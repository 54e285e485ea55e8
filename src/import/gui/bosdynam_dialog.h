#pragma once
// BosdynamDialog: Import_Bosdynamiek, the reserve and the year of the forest-dynamics relevés to import.

#include <QDialog>

#include "import/imp_bosdynam.h"

class QComboBox;
class QLineEdit;

class BosdynamDialog : public QDialog
{
public:
  explicit BosdynamDialog(QWidget* parent = nullptr);
  BosdynamChoice choice() const;
  // Makes this dialog the one IMP_BOSDYNAM shows.
  static void install();

private:
  QComboBox* m_reserve = nullptr;
  QLineEdit* m_year = nullptr;
};
