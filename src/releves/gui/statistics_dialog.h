#pragma once
// The dialog "Statistics": the item, its optional classes, the result grid and the export of the results.

#include <vector>

#include <QDialog>

#include "foundation/ui/ui.h"
#include "releves/header_statistics.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

// Controls by number: 104 item, 109 group, 105 class item, 106 leading
// characters, 102 result grid, 1 Calculate, 3 Export, 2 Close, 998 Help.
// While the statistics run the dialog is their meter and Close stops them.
class StatisticsDialog : public QDialog, public Meter
{
  Q_OBJECT
public:
  explicit StatisticsDialog(QWidget* parent = nullptr);

  // Presses "&Calculate" as the user would.
  void calculate();
  const std::vector<StatisticsRow>& rows() const { return m_rows; }

  void setTotal(long total) override;
  void set(long position) override;
  void setText(const std::string&) override {}
  bool cancelled() const override;
  void cancel() override { m_cancelled = true; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void classChanged();
  void groupToggled();
  void showRows();
  void setRunning(bool running);

  std::vector<std::pair<int, std::string>> m_items;
  std::vector<std::pair<int, std::string>> m_classes;
  std::vector<StatisticsRow> m_rows;
  QComboBox* m_item;
  QCheckBox* m_group;
  QComboBox* m_class;
  QSpinBox* m_leading;
  QTableWidget* m_grid;
  QProgressBar* m_progress;
  QPushButton* m_calculate;
  QPushButton* m_export;
  QPushButton* m_close;
  QPushButton* m_help;
  bool m_running = false;
  bool m_cancelled = false;
};

// Registers "STATISTICS": the dialog over the open database's header grid.
void registerStatisticsCommand();
