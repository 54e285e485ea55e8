#include "releves/gui/multi_view_dialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "foundation/ui/gui/qt_convert.h"

MultiViewDialog::MultiViewDialog(std::vector<MultiViewLine> lines, long releveNr, QWidget* parent)
    : QDialog(parent), m_lines(std::move(lines))
{
  setObjectName("View_Species");
  setWindowTitle(toQt("View species of releve " + std::to_string(releveNr)));
  auto* layout = new QVBoxLayout(this);
  m_list = new QListWidget(this);
  m_list->setObjectName("c101");
  m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(m_list, 1);
  auto* row = new QHBoxLayout;
  const struct
  {
    int id;
    const char* caption;
  } buttons[] = {{102, "Record order"}, {103, "Name"}, {104, "Layer and cover"}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.caption, this);
    button->setObjectName("c" + QString::number(b.id));
    connect(button, &QPushButton::clicked, this, [this, id = b.id] { sortBy(id); });
    row->addWidget(button);
    m_buttons.push_back(button);
  }
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
  row->addWidget(close);
  layout->addLayout(row);
  sortBy(102);
  // Wide enough for the longest line, so covers show without scrolling.
  int widest = 0;
  for (int i = 0; i < m_list->count(); ++i)
    widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(m_list->item(i)->text()));
  const int frame = 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width() + 24;
  const int wanted = std::max(640, widest + frame + layout->contentsMargins().left() + layout->contentsMargins().right());
  resize(std::min(wanted, screen()->availableGeometry().width()), 420);
}

namespace {

// The number, name and cover of the lines in aligned columns as wide as
// their longest entry: the stored padding would push the cover out of sight.
QStringList alignedLines(const std::vector<MultiViewLine>& lines)
{
  std::vector<QStringList> parts;
  std::vector<int> widths;
  for (const MultiViewLine& line : lines) {
    QStringList cells = toQt(line.text).split('\t');
    for (QString& cell : cells)
      cell = cell.trimmed();
    for (int i = 0; i + 1 < cells.size(); ++i) {
      if (widths.size() <= static_cast<size_t>(i))
        widths.push_back(0);
      widths[static_cast<size_t>(i)] = std::max(widths[static_cast<size_t>(i)], static_cast<int>(cells[i].size()));
    }
    parts.push_back(cells);
  }
  QStringList shown;
  for (QStringList& cells : parts) {
    for (int i = 0; i + 1 < cells.size(); ++i)
      cells[i] = cells[i].leftJustified(widths[static_cast<size_t>(i)]);
    shown.push_back(cells.join("  "));
  }
  return shown;
}

} // namespace

void MultiViewDialog::sortBy(int button)
{
  MultiViewLine::sort(m_lines, button);
  m_list->clear();
  m_list->addItems(alignedLines(m_lines));
  for (QPushButton* b : m_buttons)
    b->setEnabled(b->objectName() != "c" + QString::number(button));
}
