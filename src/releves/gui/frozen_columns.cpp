#include "releves/gui/frozen_columns.h"

#include <algorithm>

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

FrozenColumns::FrozenColumns(QTableView* view, int columns)
    : QObject(view), m_view(view), m_frozen(new QTableView(view)), m_columns(columns)
{
  m_frozen->setObjectName("frozen");
  m_frozen->setModel(view->model());
  m_frozen->setSelectionModel(view->selectionModel());
  m_frozen->setSelectionBehavior(view->selectionBehavior());
  m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_frozen->setFocusPolicy(Qt::NoFocus);
  // No frame of its own: its rows start where the view's rows start.
  m_frozen->setFrameShape(QFrame::NoFrame);
  m_frozen->setStyleSheet(view->styleSheet());
  m_frozen->setFont(view->font());
  m_frozen->setPalette(view->palette());
  m_frozen->setShowGrid(view->showGrid());
  m_frozen->verticalHeader()->hide();
  m_frozen->verticalHeader()->setDefaultSectionSize(view->verticalHeader()->defaultSectionSize());
  m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_frozen->horizontalHeader()->setHighlightSections(false);
  m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_frozen->setVerticalScrollMode(view->verticalScrollMode());
  // The frozen columns are the view's own: what the mouse does on their cells
  // and headers reaches the view's signals, where the window listens.
  connect(m_frozen, &QAbstractItemView::pressed, view, &QAbstractItemView::pressed);
  connect(m_frozen, &QAbstractItemView::clicked, view, &QAbstractItemView::clicked);
  connect(m_frozen, &QAbstractItemView::doubleClicked, view, &QAbstractItemView::doubleClicked);
  connect(m_frozen, &QAbstractItemView::activated, view, &QAbstractItemView::activated);
  QHeaderView* header = view->horizontalHeader();
  connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, header, &QHeaderView::sectionClicked);
  connect(m_frozen->horizontalHeader(), &QHeaderView::sectionDoubleClicked, header, &QHeaderView::sectionDoubleClicked);
  connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, view->verticalScrollBar(), &QScrollBar::setValue);
  connect(view->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
  // A sideways scroll moves by whole columns past the frozen ones, so no
  // column stands half under them showing a piece of its header over blank cells.
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    const int aligned = alignedScroll(value, m_across);
    m_across = aligned;
    if (aligned != value)
      m_view->horizontalScrollBar()->setValue(aligned);
  });
  connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (section < m_columns) {
      m_frozen->setColumnWidth(section, size);
      place();
    }
  });
  // The viewport shrinks when a scroll bar appears, and moves when the row selector widens;
  // the row selector is laid out after the viewport, so its own resize places the overlay too.
  view->installEventFilter(this);
  view->viewport()->installEventFilter(this);
  view->verticalHeader()->installEventFilter(this);
  view->horizontalHeader()->installEventFilter(this);
  view->viewport()->stackUnder(m_frozen);
  refresh();
  m_frozen->show();
}

void FrozenColumns::refresh()
{
  const int count = m_view->model() ? m_view->model()->columnCount() : 0;
  for (int i = 0; i < count; ++i) {
    m_frozen->setColumnHidden(i, i >= m_columns || m_view->isColumnHidden(i));
    m_frozen->setColumnWidth(i, m_view->columnWidth(i));
  }
  place();
}

void FrozenColumns::place()
{
  // Exactly over the view's own rows: with another height the two views
  // scroll to different last rows, and with another left edge the frozen
  // columns cover the next one.
  int width = 0;
  for (int i = 0; i < m_columns; ++i)
    if (!m_view->isColumnHidden(i))
      width += m_view->columnWidth(i);
  const int height = m_view->viewport()->height() + m_view->horizontalHeader()->height();
  const int left = (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0) + m_view->frameWidth();
  m_frozen->setGeometry(left, m_view->frameWidth(), width, height);
}

int FrozenColumns::alignedScroll(int value, int previous) const
{
  const QScrollBar* across = m_view->horizontalScrollBar();
  if (value <= 0 || value >= across->maximum() || !m_view->model())
    return value;
  const QHeaderView* header = m_view->horizontalHeader();
  int frozenWidth = 0;
  for (int i = 0; i < m_columns; ++i)
    if (!m_view->isColumnHidden(i))
      frozenWidth += m_view->columnWidth(i);
  // Column j begins at the frozen edge when the scroll is its position less
  // the frozen width; the scroll goes on to the next such place in the
  // direction it moved, so a step of the arrow always reaches a column.
  const bool forward = value > previous;
  int best = forward ? across->maximum() : 0;
  for (int j = m_columns; j < m_view->model()->columnCount(); ++j) {
    if (m_view->isColumnHidden(j))
      continue;
    const int candidate = header->sectionPosition(j) - frozenWidth;
    if (forward && candidate >= value && candidate < best)
      best = candidate;
    if (!forward && candidate <= value && candidate > best)
      best = candidate;
  }
  return std::clamp(best, 0, across->maximum());
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event)
{
  const bool placing = watched == m_view || watched == m_view->viewport() || watched == m_view->verticalHeader() ||
                       watched == m_view->horizontalHeader();
  if (placing && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
    place();
  return QObject::eventFilter(watched, event);
}
