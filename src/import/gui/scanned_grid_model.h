#pragma once
// ScannedGridModel: the browse of an import wizard, reading its cells, headers and row colours from the wizard's state on demand.

#include <functional>
#include <initializer_list>
#include <string>

#include <QAbstractTableModel>

// What the wizard's current step shows.
struct ScannedGridView
{
  std::function<int()> rows;
  std::function<int()> columns;
  std::function<std::string(int row, int column)> cell;
  std::function<std::string(int column)> header;
  // Rows shown in the signal colour (names not yet matched).
  std::function<bool(int row)> signal;
  // Cells typed into in place: which ones, and what a typed text does.
  std::function<bool(int row, int column)> editable;
  std::function<void(int row, int column, const std::string& text)> setCell;
};

class QComboBox;
class QLayout;
class QPushButton;
class QTableView;
class QWidget;
class ScannedTable;
class ScannedGridModel;

// A push button whose object name is its control number.
QPushButton* wizardButton(const QString& text, const char* name, QWidget* parent);
// The text layout choice of the first step (control 103).
QComboBox* createFormatChoice(QWidget* parent);
// The wizard's choices above its browse, Help on the left under it and the step buttons on the right.
void layOutWizard(QWidget& wizard, QLayout* choices, QTableView& browse, QPushButton* help,
                  std::initializer_list<QPushButton*> steps);
// Shows the lines of the first step in a fixed-pitch font, one narrow column a character.
void showLines(QTableView& browse, ScannedGridModel& model, const ScannedTable& table);

// The first step of a text source: one column per character position,
// headed "*" where a column starts.
ScannedGridView linesView(const ScannedTable& table);

class ScannedGridModel : public QAbstractTableModel
{
public:
  explicit ScannedGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Shows another view (or the same one after a change of the state).
  void show(ScannedGridView view);
  void refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
  ScannedGridView m_view;
};
