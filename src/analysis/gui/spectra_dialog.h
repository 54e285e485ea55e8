#pragma once
// dialog_spectra: the nominal spectrum in a grid, with its alternative legend, marked rows, export and chart.

#include <QDialog>
#include <QPointer>

#include "analysis/spectra.h"

class GraWnd;
class QTableWidget;
class QPushButton;

// Controls by number: 101 the grid (row 1 the legend, editable; rows below
// marked with Space or a double click), 1 "&Export", 3 "&Graph", 2 "&Cancel",
// 998 "&Help". The first two columns stay in place when the grid scrolls.
class SpectraDialog : public QDialog
{
  Q_OBJECT
public:
  SpectraDialog(SpectrumTable& table, const SpectraOptions& options, QWidget* parent = nullptr);

  QTableWidget* grid() const { return m_grid; }
  // Presses "&Export" or "&Graph" as the user would.
  void exportTable();
  void graph();
  // The chart window of the last "&Graph", while it is open.
  GraWnd* chartWindow() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void fill();
  void markRow(int gridRow);
  void legendEdited(int row, int column);
  size_t currentTableRow() const;

  SpectrumTable& m_table;
  SpectraOptions m_options;
  QTableWidget* m_grid;
  QPointer<QWidget> m_chart;
  GraWnd* m_graWnd = nullptr;
  bool m_filling = false;
};

// Installs the dialog as the analysis's spectrum dialog.
void installSpectraDialog();
