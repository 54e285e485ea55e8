#pragma once
// ScannedHeaderWizard: the two steps of the header table import (Import_Scanned_Header), and its field dialog (Import_Scanned_Fields).

#include <QDialog>

#include "import/headtable.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableView;
class ScannedGridModel;

class ScannedHeaderWizard : public QDialog
{
public:
  explicit ScannedHeaderWizard(HEADTABLE& table, QWidget* parent = nullptr);
  static void install();
  // Opens the field dialog for a column of the second step.
  void editColumn(int column);

protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void TableBrowse();
  void complete();

  HEADTABLE& m_table;
  bool m_closing = false;
  ScannedGridModel* m_model = nullptr;
  QTableView* m_browse = nullptr;
  QComboBox* m_format = nullptr;
  QCheckBox* m_automatic = nullptr;
  QSpinBox* m_fieldRow = nullptr;
  QPushButton* m_previous = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_complete = nullptr;
};

// "Select or enter field name": the field, key mark, multiplier and date layout of one column.
class ScannedFieldsDialog : public QDialog
{
public:
  ScannedFieldsDialog(HEADTABLE& table, int column, QWidget* parent = nullptr);

protected:
  void accept() override;

private:
  void fieldChosen(int row);
  void nameEdited();

  HEADTABLE& m_table;
  int m_column;
  std::vector<std::pair<std::string, std::string>> m_fields;
  QListWidget* m_list = nullptr;
  QLineEdit* m_name = nullptr;
  QCheckBox* m_key = nullptr;
  QLineEdit* m_multiplier = nullptr;
  QComboBox* m_date = nullptr;
};
