/*
 * Shows the rows of an open table in a grid and keeps m_records, the record number behind each
 * grid row, in step with it. fill() rebuilds both by walking the work area in its active order,
 * and toggleOrder() changes that order and calls fill() again. Selecting a row does not move the
 * work area; applyChoice() does that through m_records.
 */
#include "foundation/dictionary/gui/reference_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/ui/gui/control_button.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/text/text_functions.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

namespace {

constexpr int kHelpTopic = 84;
constexpr int kWidths[] = {75, 150, 50, 185, 285, 285};
constexpr int kOtherWidth = 50;

// Only character fields are converted from the OEM code page; logical fields become Y or N.
QString cellText(const WorkArea& area, int field)
{
  const DbfField& f = area.fields()[static_cast<size_t>(field)];
  if (f.type == 'L')
    return area.getBool(field) ? "Y" : "N";
  const std::string raw = area.getString(field);
  return toQt(f.type == 'C' ? codepage::oemToAnsi(raw) : raw);
}

} // namespace

ReferenceDialog::ReferenceDialog(WorkArea& ref, QWidget* parent)
  : QDialog(parent), m_ref(ref)
{
  setWindowTitle("Select a biblio reference code");
  const int columns = static_cast<int>(ref.fields().size());
  m_grid = new QTableWidget(0, columns, this);
  m_grid->setObjectName("c101");
  QStringList headers;
  for (int c = 0; c < columns; ++c) {
    headers << toQt(STRCAPFIRST(ref.fields()[static_cast<size_t>(c)].name));
    m_grid->setColumnWidth(c, c < 6 ? kWidths[c] : kOtherWidth);
  }
  m_grid->setHorizontalHeaderLabels(headers);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->verticalHeader()->hide();
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

  auto* ok = controlButton("OK", "c1", this);
  auto* cancel = controlButton("Cancel", "c2", this);
  auto* order = controlButton("&Order", "c102", this);
  auto* help = controlButton("Help", "c998", this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(order, &QPushButton::clicked, this, [this] { toggleOrder(); });
  connect(help, &QPushButton::clicked, this, [] { ui().showHelpTopic(kHelpTopic); });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {ok, cancel, order})
    buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(buttons);
  resize(900, 450);
  fill();
}

void ReferenceDialog::fill()
{
  // The walk below moves the work area, so its record number is kept to restore the position and
  // to find the grid row to select.
  const uint32_t current = m_ref.recno();
  m_records.clear();
  m_grid->setRowCount(0);
  int currentRow = 0;
  for (m_ref.goTop(); !m_ref.eof(); m_ref.skip()) {
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    for (int c = 0; c < m_grid->columnCount(); ++c)
      m_grid->setItem(row, c, new QTableWidgetItem(cellText(m_ref, c)));
    if (m_ref.recno() == current)
      currentRow = row;
    m_records.push_back(m_ref.recno());
  }
  // A record number outside 1 to recCount() cannot be restored; the work area then stays at the
  // end, where the loop left it.
  if (current >= 1 && current <= m_ref.recCount())
    m_ref.goTo(current);
  if (!m_records.empty())
    m_grid->setCurrentCell(currentRow, 0);
}

void ReferenceDialog::toggleOrder()
{
  const std::vector<std::string> tags = m_ref.tagNames();
  if (tags.size() < 2)
    return;
  // Going to the selected record first makes fill() take it as the current one, so the same record
  // stays selected in the new order.
  const int row = m_grid->currentRow();
  if (row >= 0 && row < static_cast<int>(m_records.size()))
    m_ref.goTo(m_records[static_cast<size_t>(row)]);
  // Tag names are compared without regard to case; whenever the active order is not the first tag,
  // the first tag becomes active.
  m_ref.setOrder(codepage::upper(m_ref.order()) == codepage::upper(tags[0]) ? tags[1] : tags[0]);
  fill();
}

void ReferenceDialog::applyChoice()
{
  const int row = m_grid->currentRow();
  if (row >= 0 && row < static_cast<int>(m_records.size()))
    m_ref.goTo(m_records[static_cast<size_t>(row)]);
}
