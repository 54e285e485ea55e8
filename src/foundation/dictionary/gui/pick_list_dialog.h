#pragma once
// PickList_: the popup list grid with its incremental search on the descriptions.

#include <QDialog>

#include "foundation/dictionary/dictionary_types.h"
#include "foundation/dictionary/pick_list_search.h"

class QLabel;
class QTableWidget;

class PickListDialog : public QDialog
{
  Q_OBJECT
public:
  // Columns from `firstHidden` (1-based) on are hidden; the grid starts on `startRow`.
  PickListDialog(const QString& title, const PopupList& list, int firstHidden, int startRow,
                 QWidget* parent = nullptr);
  // The chosen row (0-based) after OK, Enter or a double click.
  int chosen() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void moveTo(int row);
  void showSearch();
  void showDescription();

  const PopupList& m_list;
  PickListSearch m_search;
  QLabel* m_searchText;
  QLabel* m_description;
  QTableWidget* m_grid;
};
