#pragma once
// AddTableDialog: the set-up of a new table: number of relevés, cover scale, species of the previous table.

#include <QDialog>

#include "releves/table_entry.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

class AddTableDialog : public QDialog
{
public:
  // Starts from `setup` (its scale preset); `previous` enables the copy of the previous table's species.
  AddTableDialog(const TableSetup& setup, bool previous, QWidget* parent = nullptr);

  // The choices; valid after Create.
  TableSetup setup() const;
  // Installs the dialog as the set-up of "Add a table".
  static void install();

private:
  void create();

  QSpinBox* m_releves;
  QComboBox* m_scale;
  QCheckBox* m_copy;
};
