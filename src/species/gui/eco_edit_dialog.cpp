#include "species/gui/eco_edit_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "species/eco_editor.h"
#include "species/gui/eco_add_column_dialog.h"

namespace {

constexpr int kEditHelpTopic = 108;
constexpr int kRowHeight = 17;
// The browse's columns before the fields: the species name and number.
constexpr int kNameColumn = 0;
constexpr int kNumberColumn = 1;

} // namespace

EcoEditModel::EcoEditModel(EcoEditor& editor, QObject* parent) : QAbstractTableModel(parent), m_editor(editor) {}

int EcoEditModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(m_editor.rowCount());
}

int EcoEditModel::columnCount(const QModelIndex& parent) const
{
  // The number field shows as the second column; the further fields follow.
  return parent.isValid() ? 0 : static_cast<int>(m_editor.fieldNames().size()) + 1;
}

QVariant EcoEditModel::data(const QModelIndex& index, int role) const
{
  if (role != Qt::DisplayRole && role != Qt::EditRole)
    return {};
  if (index.column() == kNameColumn)
    return toQt(m_editor.nameAt(index.row()));
  if (index.column() == kNumberColumn)
    return m_editor.speciesAt(index.row());
  return toQt(m_editor.valueAt(index.row(), index.column() - 1));
}

QVariant EcoEditModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  if (section == kNameColumn)
    return "Species name";
  if (section == kNumberColumn)
    return "Species #";
  const std::vector<std::string> names = m_editor.fieldNames();
  return section - 1 < static_cast<int>(names.size()) ? toQt(names[section - 1]) : QVariant();
}

Qt::ItemFlags EcoEditModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return index.column() > kNumberColumn ? f | Qt::ItemIsEditable : f;
}

bool EcoEditModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (role != Qt::EditRole || index.column() <= kNumberColumn)
    return false;
  if (!m_editor.SaveEcoValue(index.row(), index.column() - 1, fromQt(value.toString())))
    return false;
  emit dataChanged(index, index);
  return true;
}

void EcoEditModel::reload()
{
  beginResetModel();
  endResetModel();
}

EcoEditDialog::EcoEditDialog(EcoEditor& editor, const QString& listName, QWidget* parent)
  : QDialog(parent), m_editor(editor)
{
  setObjectName("Modify_ZudIdedo32");
  setWindowTitle(listName);
  auto* layout = new QVBoxLayout(this);
  m_model = new EcoEditModel(editor, this);
  m_browse = new QTableView(this);
  m_browse->setObjectName(dialog_controls::controlName(105));
  m_browse->setModel(m_model);
  m_browse->verticalHeader()->hide();
  m_browse->verticalHeader()->setDefaultSectionSize(kRowHeight + 4);
  m_browse->setSelectionMode(QAbstractItemView::SingleSelection);
  m_browse->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::EditKeyPressed);
  m_browse->setColumnWidth(kNameColumn, 160);
  m_browse->setColumnWidth(kNumberColumn, 70);
  // A finished edit moves one row down; Escape leaves the value and the row.
  connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& at) {
    const QModelIndex below = m_model->index(at.row() + 1, at.column());
    if (below.isValid())
      m_browse->setCurrentIndex(below);
  });
  layout->addWidget(m_browse, 1);

  auto* buttons = new QHBoxLayout;
  auto button = [this, buttons](const char* text, int number, const char* tip, void (EcoEditDialog::*slot)()) {
    QPushButton* b = dialog_controls::numberedButton(text, number, this);
    if (*tip)
      b->setToolTip(tip);
    connect(b, &QPushButton::clicked, this, slot);
    buttons->addWidget(b);
  };
  button("&Add column", 107, "", &EcoEditDialog::addColumn);
  button("De&lete column", 108, "", &EcoEditDialog::deleteColumn);
  button("&Search", 109, "Search a species", &EcoEditDialog::EcoSearch);
  button("S&ynchronize", 106, "Synchronize species list and ecological database", &EcoEditDialog::synchronize);
  buttons->addStretch();
  QPushButton* close = dialog_controls::numberedButton("&Close", 104, this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);
  buttons->addWidget(dialog_controls::helpButton(kEditHelpTopic, this));
  layout->addLayout(buttons);
  resize(640, 480);
}

void EcoEditDialog::setBusy(bool busy)
{
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    child->setEnabled(!busy);
}

void EcoEditDialog::addColumn()
{
  EcoAddColumnDialog dialog([this](const std::string& name, int width) { return m_editor.addColumnFault(name, width); },
                            this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  setBusy(true);
  ui().meter("Modifying ecological database...", "",
             [&](Meter& meter) { m_editor.EcoAddColumn(dialog.name(), dialog.width(), &meter); });
  m_model->reload();
  setBusy(false);
  m_browse->setCurrentIndex(m_model->index(0, m_model->columnCount() - 1));
}

void EcoEditDialog::deleteColumn()
{
  const int column = m_browse->currentIndex().isValid() ? m_browse->currentIndex().column() : 0;
  setBusy(true);
  ui().meter("Modifying ecological database...", "", [&](Meter& meter) { m_editor.deleteColumn(column, &meter); });
  m_model->reload();
  setBusy(false);
  m_browse->setCurrentIndex(m_model->index(0, 0));
}

void EcoEditDialog::EcoSearch()
{
  std::vector<std::string> names;
  const long rows = m_editor.rowCount();
  for (long row = 0; row < rows; ++row)
    names.push_back(m_editor.nameAt(row));
  const int chosen = ui().chooseFromList(names, "Search a species", "&OK");
  if (chosen >= 0)
    m_browse->setCurrentIndex(m_model->index(chosen, kNameColumn));
}

void EcoEditDialog::synchronize()
{
  setBusy(true);
  ui().meter("Synchronizing lists...", "", [&](Meter& meter) { m_editor.synchronize(&meter); });
  m_model->reload();
  setBusy(false);
}
