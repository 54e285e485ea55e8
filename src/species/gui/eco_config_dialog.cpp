#include "species/gui/eco_config_dialog.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/files/control_settings.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/gui/widget_control.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"

namespace {

enum Column { kNumber, kName, kLong, kShort, kKey, kCalculate };
const char* const kSettings = "Config daduvuz";
constexpr long kHeaderText = 16711680;
constexpr int kConfigHelpTopic = 92;

QString yesNo(bool flag) { return flag ? "Yes" : "No"; }

} // namespace

EcoConfigDialog::EcoConfigDialog(const EcoConfiguration& config, std::function<bool(const EcoConfiguration&)> check,
                                 QWidget* parent)
  : QDialog(parent), m_config(config), m_check(std::move(check))
{
  setObjectName("Config_ZudIdedo");
  setWindowTitle("Configuring ecological database");
  auto* layout = new QVBoxLayout(this);
  m_browse = new QTableWidget(0, 6, this);
  m_browse->setObjectName(dialog_controls::controlName(101));
  m_browse->setHorizontalHeaderLabels({"#", "Field name", "Long alias", "Short alias", "Key field", "Calculate field"});
  m_browse->horizontalHeader()->setStyleSheet(
      QString("QHeaderView::section { color: %1; }").arg(qtColor(kHeaderText).name()));
  const int widths[] = {25, 90, 100, 65, 40, 50};
  // The documented widths, widened where the caption would be cut.
  for (int c = 0; c < 6; ++c)
    m_browse->setColumnWidth(c, std::max(widths[c], m_browse->horizontalHeader()->sectionSizeHint(c)));
  m_browse->verticalHeader()->setDefaultSectionSize(m_browse->fontMetrics().height() + 6);
  m_browse->horizontalHeader()->setStretchLastSection(true);
  m_browse->verticalHeader()->hide();
  m_browse->setSelectionMode(QAbstractItemView::SingleSelection);
  // Printable keys start an alias entry with the key; flags take them in the filter.
  m_browse->setEditTriggers(QAbstractItemView::AnyKeyPressed);
  if (const FontSpec font = GETFONT(kSettings); !font.face.empty())
    m_browse->setFont(qtFont(font));
  if (const long colour = GETCOLOR(kSettings); colour >= 0)
    WidgetControl(m_browse).setBackColor(colour);
  m_browse->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_browse, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    WidgetControl control(m_browse);
    RIGHTCLICK(at.y(), at.x(), control, kSettings);
  });
  m_browse->installEventFilter(this);
  connect(m_browse, &QTableWidget::cellDoubleClicked, this, &EcoConfigDialog::editCell);
  connect(m_browse, &QTableWidget::itemChanged, this, &EcoConfigDialog::takeAlias);
  layout->addWidget(m_browse, 1);
  fill();

  auto* buttons = new QHBoxLayout;
  auto* save = dialog_controls::numberedButton("&Save", 1001, this);
  auto* cancel = dialog_controls::numberedButton("&Cancel", 2, this);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  buttons->addWidget(dialog_controls::helpButton(kConfigHelpTopic, this));
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, [this] {
    if (m_check(m_config))
      accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  resize(440, 360);
}

void EcoConfigDialog::fill()
{
  m_filling = true;
  m_browse->setRowCount(static_cast<int>(m_config.size()));
  for (int row = 0; row < static_cast<int>(m_config.size()); ++row)
    showRow(row);
  m_filling = false;
}

void EcoConfigDialog::showRow(int row)
{
  const bool filling = m_filling;
  m_filling = true;
  const EcoEntry& e = m_config[row];
  const QString texts[] = {QString::number(e.position), toQt(e.name), toQt(xbase_text::trimRight(e.longAlias)),
                           toQt(xbase_text::trimRight(e.shortAlias)), yesNo(e.key), yesNo(e.calculate)};
  for (int c = 0; c < 6; ++c) {
    auto* item = new QTableWidgetItem(texts[c]);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (c == kLong || c == kShort ? Qt::ItemIsEditable : Qt::NoItemFlags));
    m_browse->setItem(row, c, item);
  }
  m_filling = filling;
}

void EcoConfigDialog::editCell(int row, int column)
{
  if (row < 0 || row >= static_cast<int>(m_config.size()))
    return;
  if (column == kLong || column == kShort) {
    m_browse->editItem(m_browse->item(row, column));
    return;
  }
  if (column != kKey && column != kCalculate)
    return;
  const std::string refusal =
      column == kKey ? ecoToggleKey(m_config, static_cast<size_t>(row)) : ecoToggleCalculate(m_config, static_cast<size_t>(row));
  if (!refusal.empty())
    ui().alert(refusal);
  showRow(row);
}

void EcoConfigDialog::takeAlias(QTableWidgetItem* item)
{
  if (m_filling || !item)
    return;
  EcoEntry& e = m_config[item->row()];
  const int width = item->column() == kLong ? kEcoLongAlias : kEcoShortAlias;
  std::string text = xbase_text::padRight(xbase_text::left(fromQt(item->text()), width), width);
  (item->column() == kLong ? e.longAlias : e.shortAlias) = text;
  showRow(item->row());
}

bool EcoConfigDialog::eventFilter(QObject* watched, QEvent* event)
{
  // Enter or a printable key edits the current cell; a printable key starts the entry with it.
  // While an alias is edited its entry field has the keys, not the browse.
  if (watched == m_browse && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int row = m_browse->currentRow();
    const int column = m_browse->currentColumn();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool printable = !key->text().isEmpty() && key->text().at(0).isPrint();
    if (enter || (printable && column != kLong && column != kShort)) {
      editCell(row, column);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
