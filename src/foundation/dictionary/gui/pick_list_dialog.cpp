/*
 * Shows a popup list as a read-only grid and lets the user find a row by typing. The grid's key
 * presses pass through eventFilter, which feeds characters, space and backspace to the
 * PickListSearch, moves to the row it returns and refreshes the search label. The description
 * label follows the current row, whether it was reached by search, arrow keys or mouse. The caller
 * runs the dialog and then asks chosen() for the row.
 */
#include "foundation/dictionary/gui/pick_list_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/ui/gui/control_button.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "platform/xbase/xb_transform.h"

namespace {

constexpr int kHelpTopic = 83;
constexpr int kCodeWidth = 60;
constexpr int kDescriptionWidth = 400;

std::string cellText(const XbValue& v)
{
  // Nil gives an empty cell and never reaches the number and date formatting.
  if (v.isNil())
    return {};
  return v.isText() ? v.asText() : xbpicture::valueText(v);
}

} // namespace

// `list` is kept by reference, not copied, so it must outlive the dialog and keep its rows in
// place: grid row r stands for list[r].
PickListDialog::PickListDialog(const QString& title, const PopupList& list, int firstHidden, int startRow,
                               QWidget* parent)
  : QDialog(parent), m_list(list), m_search(list)
{
  setWindowTitle(title);
  m_searchText = new QLabel(this);
  m_searchText->setObjectName("c1010");
  m_description = new QLabel(this);
  m_description->setObjectName("c1020");
  m_grid = new QTableWidget(static_cast<int>(list.size()), 0, this);
  m_grid->setObjectName("c101");
  // Rows may differ in length; the longest sets the column count and shorter ones leave cells
  // without an item.
  size_t columns = 0;
  for (const PopupRow& row : list)
    columns = std::max(columns, row.size());
  m_grid->setColumnCount(static_cast<int>(columns));
  QStringList headers;
  for (size_t c = 0; c < columns; ++c)
    headers << (c == 0 ? "Code" : c == 1 ? "Description" : QString());
  m_grid->setHorizontalHeaderLabels(headers);
  for (size_t r = 0; r < list.size(); ++r)
    for (size_t c = 0; c < list[r].size(); ++c)
      m_grid->setItem(static_cast<int>(r), static_cast<int>(c),
                      new QTableWidgetItem(toQt(cellText(list[r][c]))));
  // The 1-based number becomes a 0-based index: 3 hides from index 2 on and leaves code and
  // description visible. The test on c guards against a `firstHidden` of 0, which would start at
  // -1.
  for (int c = firstHidden - 1; c < static_cast<int>(columns); ++c)
    if (c >= 0)
      m_grid->setColumnHidden(c, true);
  m_grid->setColumnWidth(0, kCodeWidth);
  if (columns > 1)
    m_grid->setColumnWidth(1, kDescriptionWidth);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->verticalHeader()->hide();
  m_grid->verticalHeader()->setDefaultSectionSize(20);
  // The filter sees keys before the grid does, which replaces the grid's own keyboard search.
  m_grid->installEventFilter(this);
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
  connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showDescription(); });

  auto* ok = controlButton("OK", "c1", this);
  auto* cancel = controlButton("Cancel", "c2", this);
  auto* help = controlButton("Help", "c998", this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { ui().showHelpTopic(kHelpTopic); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_searchText);
  layout->addWidget(m_grid, 1);
  layout->addWidget(m_description);
  layout->addLayout(buttons);
  resize(kCodeWidth + kDescriptionWidth + 60, 420);

  showSearch();
  // Needs the labels and the filled grid, so it comes after they are built.
  moveTo(startRow);
  m_grid->setFocus();
}

// Gives -1 when no row is current. After Cancel it still returns the current row, so the dialog
// result must be checked first.
int PickListDialog::chosen() const { return m_grid->currentRow(); }

// A row outside the grid leaves the selection where it is. The description is refreshed explicitly
// because the grid signals only a change of cell.
void PickListDialog::moveTo(int row)
{
  if (row >= 0 && row < m_grid->rowCount())
    m_grid->setCurrentCell(row, 0);
  showDescription();
}

void PickListDialog::showSearch() { m_searchText->setText(toQt(m_search.display())); }

void PickListDialog::showDescription()
{
  const int row = m_grid->currentRow();
  if (row >= 0 && row < static_cast<int>(m_list.size()) && m_list[static_cast<size_t>(row)].size() > 1)
    m_description->setText(toQt(m_list[static_cast<size_t>(row)][1].asText()));
}

bool PickListDialog::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != m_grid || event->type() != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  int row = -1;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    accept();
    return true;
  }
  if (key->key() == Qt::Key_Backspace) {
    row = m_search.backspace();
  } else if (key->key() == Qt::Key_Space) {
    row = m_search.space();
  } else {
    const std::string typed = fromQt(key->text());
    // Arrow and function keys carry no text and control characters lie below 32, so these go on to
    // the grid for normal navigation. Characters that take more than one byte in the converted
    // text are passed on as well.
    if (typed.size() != 1 || static_cast<unsigned char>(typed[0]) <= 32)
      return QDialog::eventFilter(watched, event);
    row = m_search.type(typed[0]);
  }
  moveTo(row);
  showSearch();
  return true;
}
