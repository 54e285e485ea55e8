#pragma once
// Popup_Vmhcodes32: the bibliographic reference picker over the open reference table, in either of its two orders.

#include <vector>

#include <QDialog>

class QTableWidget;
class WorkArea;

class ReferenceDialog : public QDialog
{
  Q_OBJECT
public:
  // `ref` stands on the current row in its current order.
  explicit ReferenceDialog(WorkArea& ref, QWidget* parent = nullptr);
  // Puts `ref` on the chosen row; call after the dialog was accepted.
  void applyChoice();

private:
  void fill();
  void toggleOrder();

  WorkArea& m_ref;
  QTableWidget* m_grid;
  std::vector<uint32_t> m_records;
};
