#pragma once
// The Define_List dialog of ITEM_LIST: an entry (101), Add (102), Remove (103) and the list (104).

#include <string>

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

class DefineListDialog : public QDialog
{
  Q_OBJECT
public:
  DefineListDialog(const QStringList& items, const std::string& picture, bool numeric, QWidget* parent = nullptr);
  QStringList items() const;

private:
  void add();
  void remove();
  void clearEntry();

  bool m_numeric;
  QLineEdit* m_entry;
  QListWidget* m_list;
  QPushButton* m_remove;
};
