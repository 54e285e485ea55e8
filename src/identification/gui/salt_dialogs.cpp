/*
 * Shows the SALT-2008 key at work and then the species of a keyed relevé. SaltDialog passes itself
 * to TSalt::Identify as the meter, so progress, status text and the stop request all go through
 * the dialog while Identify runs inside the click handler. SaltResultDialog is a read-only table
 * filled once in its constructor. installSaltDialogs connects both to the static hooks of TSalt.
 */
#include "identification/gui/salt_dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/dialog_geometry.h"
#include "foundation/ui/gui/qt_convert.h"
#include "identification/tsalt.h"

namespace {

constexpr int kHelpSalt = 162;
// The grid's colours: black text on a light grey (Windows colour numbers).
constexpr long kGridText = 0;
// This is 239 for red, green and blue alike, so the byte order of the colour number makes no
// difference.
constexpr long kGridBack = 15724527;
constexpr int kRowHeight = 18;

} // namespace

SaltDialog::SaltDialog(TSalt& salt, QWidget* parent) : QDialog(parent), m_salt(salt)
{
  using namespace dialog_controls;
  setWindowTitle("SALT-2008 identification");
  auto* layout = new QVBoxLayout(this);
  m_text = new QLabel(" ");
  m_text->setObjectName(controlName(1010));
  m_progress = new QProgressBar;
  m_progress->setObjectName(controlName(101));
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  m_progress->setFormat("%p%");
  m_progress->setMinimumWidth(dialog_geometry::px(240));
  layout->addWidget(m_text);
  layout->addWidget(m_progress);
  auto* buttons = new QHBoxLayout;
  auto* run = numberedButton("&Execute", 1, this);
  m_cancel = numberedButton("&Cancel", 2, this);
  buttons->addStretch();
  buttons->addWidget(run);
  buttons->addWidget(m_cancel);
  buttons->addWidget(helpButton(kHelpSalt, this));
  layout->addLayout(buttons);
  run->setDefault(true);
  connect(run, &QPushButton::clicked, this, &SaltDialog::execute);
  // The flag is set in both cases, but the dialog closes only when idle: during a run Identify
  // still uses it as its meter.
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    m_stop = true;
    if (!m_running)
      reject();
  });
}

// Blocks until the key ends or obeys the stop flag. The dialog then closes as accepted in either
// case, so the disabled widgets are not switched on again.
void SaltDialog::execute()
{
  // Only the status text and the stop button stay in use while the key runs.
  for (QWidget* w : findChildren<QWidget*>())
    w->setEnabled(w == m_text || w == m_cancel);
  m_running = true;
  m_stop = false;
  m_salt.Identify(*this);
  m_running = false;
  accept();
}

// At least 1, because set() divides by it.
void SaltDialog::setTotal(long total) { m_total = std::max(1L, total); }

void SaltDialog::set(long position)
{
  // Turns the position into a percentage: 30 of 120 gives 25. The clamp catches a position beyond
  // the total, so 130 of 120 shows 100.
  m_progress->setValue(static_cast<int>(std::clamp(position * 100 / m_total, 0L, 100L)));
}

void SaltDialog::setText(const std::string& text) { m_text->setText(toQt(text)); }

SaltResultDialog::SaltResultDialog(const TSalt& salt, QWidget* parent) : QDialog(parent)
{
  using dialog_geometry::px;
  setWindowTitle(toQt("Salt-code: " + salt.cResult));
  auto* layout = new QVBoxLayout(this);
  m_grid = new QTableWidget(static_cast<int>(salt.aReleve.size()), 3, this);
  m_grid->setObjectName(dialog_controls::controlName(101));
  m_grid->setHorizontalHeaderLabels({"Soortcode", "Bedekking (%)", "Soortgroepen"});
  const int widths[] = {125, 70, 200};
  for (int c = 0; c < 3; ++c)
    m_grid->setColumnWidth(c, px(widths[c]));
  // The last column takes the width that is left, so its 200 is only a starting value.
  m_grid->horizontalHeader()->setStretchLastSection(true);
  m_grid->verticalHeader()->setDefaultSectionSize(px(kRowHeight));
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QPalette colours = m_grid->palette();
  colours.setColor(QPalette::Base, qtColor(kGridBack));
  colours.setColor(QPalette::Text, qtColor(kGridText));
  m_grid->setPalette(colours);
  for (size_t r = 0; r < salt.aReleve.size(); ++r) {
    const TSalt::DetailRow& row = salt.aReleve[r];
    const std::string cells[] = {row.code, row.cover, row.groups};
    for (int c = 0; c < 3; ++c)
      m_grid->setItem(static_cast<int>(r), c, new QTableWidgetItem(toQt(cells[c])));
  }
  // Room for the three columns plus 40 to spare, 435 wide before scaling, and for twelve row
  // heights, 216.
  m_grid->setMinimumSize(px(125 + 70 + 200 + 40), px(kRowHeight * 12));
  layout->addWidget(m_grid);
  auto* buttons = new QHBoxLayout;
  auto* ok = dialog_controls::numberedButton("&OK", 1, this);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Must run before the key is used through these hooks. Both windows are modal and block the caller
// until closed.
void installSaltDialogs()
{
  TSalt::dialog = [](TSalt& salt) {
    SaltDialog dialog(salt, QApplication::activeWindow());
    dialog.exec();
  };
  TSalt::resultWindow = [](const TSalt& salt) {
    SaltResultDialog dialog(salt, QApplication::activeWindow());
    dialog.exec();
  };
}
