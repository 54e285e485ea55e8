#pragma once
// "Modify_Dictionary": the header definitions of the dictionary in use beyond the core fields, with the entries of a new one.

#include <QDialog>

#include "databases/dictionary_editor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class ModifyDictionaryDialog : public QDialog
{
  Q_OBJECT

public:
  explicit ModifyDictionaryDialog(QWidget* parent = nullptr);

  // The entries as the controls hold them.
  DictionaryItem item() const;
  // Installs the dialog as MODIDICTIONARY's (false removes it).
  static void install(bool on = true);

private:
  void showItem(const DictionaryItem& item);
  void showList();
  // The check boxes and the popup group follow the type and each other.
  void updateEnabling();

  QListWidget* m_list;
  QLineEdit* m_name;
  QComboBox* m_type;
  QSpinBox* m_length;
  QSpinBox* m_decimals;
  QCheckBox* m_zeros;
  QCheckBox* m_popup;
  QLineEdit* m_longCaption;
  QLineEdit* m_shortCaption;
  QGroupBox* m_popupGroup;
  QLineEdit* m_fileName;
  QLineEdit* m_fileTitle;
  QComboBox* m_sort;
  QPushButton* m_delete;
};
