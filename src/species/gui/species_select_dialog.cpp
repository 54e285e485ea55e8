#include "species/gui/species_select_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/ui/get_file.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/picture_entry.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/gui/bitmap_icon.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "species/flora.h"
#include "species/gui/species_list_browse.h"

using dialog_controls::numberedButton;

namespace {

constexpr int kSelectHelp = 66;
constexpr int kTableHelp = 17;
constexpr double kMaxCover = 24000;

} // namespace

SpeciesSelectDialog::SpeciesSelectDialog(SPECIES& species, std::vector<SelectRow>& rows, bool table, bool obligatory,
                                         QWidget* parent)
    : QDialog(parent), m_species(species), m_rows(rows), m_table(table), m_obligatory(obligatory)
{
  setObjectName(table ? "Species_Table" : "Species_Select");
  setWindowTitle(table ? "Select species for the table" : "Select species");
  std::erase_if(m_rows, [](const SelectRow& r) { return r.number == 0; });
  auto* top = new QHBoxLayout(this);
  m_list = new SpeciesListBrowse(species, this);
  top->addWidget(m_list, 3);
  auto* middle = new QVBoxLayout;
  top->addLayout(middle, 2);
  m_layer = new QComboBox(this);
  m_layer->setObjectName("c107");
  for (const std::string& label : species.aLayer)
    m_layer->addItem(toQt(label));
  const FLORA* flora = OFLORA();
  m_layer->setEnabled(flora && flora->lIsLayer);
  middle->addWidget(m_layer);
  if (!table) {
    auto* box = new QGroupBox(" Cover in %", this);
    auto* form = new QFormLayout(box);
    m_min = new QLineEdit("0", box);
    m_min->setObjectName("c103");
    m_max = new QLineEdit("100", box);
    m_max->setObjectName("c104");
    applyPicture(m_min, "@K 999999", true);
    applyPicture(m_max, "@K 999999", true);
    form->addRow("Minimum", m_min);
    form->addRow("Maximum", m_max);
    middle->addWidget(box);
    m_related = new QCheckBox("Include related species", this);
    m_related->setObjectName("c115");
    middle->addWidget(m_related);
    connect(m_related, &QCheckBox::toggled, this, [this](bool on) {
      m_species.includeRelated(m_rows, on);
      showRows();
    });
  }
  auto* add = numberedButton("&Add >>", 105, this);
  auto* remove = numberedButton("&Remove", 106, this);
  auto* save = numberedButton("&Save", 108, this);
  auto* cancel = numberedButton("&Cancel", 109, this);
  auto* filter = numberedButton("&Filter", 120, this);
  auto* language = numberedButton("&Language", table ? 110 : 113, this);
  auto* help = numberedButton("&Help", 998, this);
  language->setEnabled(false);
  std::vector<QPushButton*> buttons = {add, remove};
  if (!table) {
    auto* markOn = numberedButton("&Mark", 111, this);
    auto* markOff = numberedButton("&Demark", 112, this);
    auto* load = numberedButton("&Load", 110, this);
    markOn->setToolTip("Mark obligatory species");
    markOff->setToolTip("Demark obligatory species");
    load->setToolTip("Load species from file");
    markOn->setEnabled(obligatory);
    markOff->setEnabled(obligatory);
    connect(markOn, &QPushButton::clicked, this, [this] { mark(true); });
    connect(markOff, &QPushButton::clicked, this, [this] { mark(false); });
    connect(load, &QPushButton::clicked, this, [this] {
      const std::string file = GETFILE("All files (*.*) |*.*|");
      if (!file.empty())
        m_species.Load(m_rows, file);
      showRows();
    });
    buttons.insert(buttons.end(), {markOn, markOff, load});
  }
  buttons.insert(buttons.end(), {filter, language, save, cancel, help});
  for (QPushButton* b : buttons) {
    b->setAutoDefault(false);
    middle->addWidget(b);
  }
  middle->addStretch();
  auto* right = new QVBoxLayout;
  m_count = new QLabel(this);
  m_count->setObjectName("c1011");
  right->addWidget(m_count);
  m_chosen = new QTableWidget(0, table ? 1 : 4, this);
  m_chosen->setObjectName("c102");
  m_chosen->setHorizontalHeaderLabels(table ? QStringList{"Species name"} : QStringList{"", "Species name", "Min", "Max"});
  m_chosen->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_chosen->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_chosen->verticalHeader()->hide();
  m_chosen->horizontalHeader()->setSectionResizeMode(table ? 0 : 1, QHeaderView::Stretch);
  if (!table) {
    // The flag column holds a mark only; the name takes the room.
    m_chosen->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_chosen->setColumnWidth(0, 22);
    for (int c : {2, 3})
      m_chosen->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // With obligatory species a double click on the mark turns it on or off.
    connect(m_chosen, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
      if (m_obligatory && column == 0 && row >= 0 && row < static_cast<int>(m_rows.size())) {
        m_chosen->setCurrentCell(row, 0);
        mark(!m_rows[static_cast<size_t>(row)].obligatory);
      }
    });
  }
  right->addWidget(m_chosen);
  top->addLayout(right, 3);
  connect(add, &QPushButton::clicked, this, [this] { this->add(); });
  connect(remove, &QPushButton::clicked, this, [this] {
    const int row = m_chosen->currentRow();
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
      m_rows.erase(m_rows.begin() + row);
    showRows();
  });
  connect(save, &QPushButton::clicked, this, [this] {
    m_kept = true;
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &SpeciesSelectDialog::reject);
  connect(filter, &QPushButton::clicked, this, [this] {
    m_species.FilterDlg(true);
    m_list->refresh();
  });
  connect(help, &QPushButton::clicked, this, [table] { ui().showHelpTopic(table ? kTableHelp : kSelectHelp); });
  m_list->onChosen([this] { m_layer->isEnabled() ? m_layer->setFocus() : this->add(); });
  showRows();
  resize(1000, 560);
}

void SpeciesSelectDialog::add()
{
  const int layer = m_layer->currentIndex();
  double min = 0, max = 100;
  if (!m_table) {
    min = std::max(0.0, xbase_text::val(fromQt(m_min->text())));
    max = std::clamp(xbase_text::val(fromQt(m_max->text())), 0.0, kMaxCover);
  }
  if (!m_species.addSelected(m_rows, layer, min, max, m_related && m_related->isChecked()))
    return;
  if (!m_table) {
    m_min->setText("0");
    m_max->setText("100");
  } else if (m_species.lResetLayer) {
    m_layer->setCurrentIndex(0);
  }
  m_species.IncrSearch(SPECIES::kEscape);
  m_list->refresh();
  showRows();
  m_list->view()->setFocus();
}

void SpeciesSelectDialog::mark(bool on)
{
  const int row = m_chosen->currentRow();
  if (row >= 0 && row < static_cast<int>(m_rows.size()))
    m_rows[static_cast<size_t>(row)].obligatory = on;
  showRows();
}

void SpeciesSelectDialog::showRows()
{
  m_chosen->setRowCount(static_cast<int>(m_rows.size()));
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const SelectRow& r = m_rows[i];
    const int row = static_cast<int>(i);
    if (m_table) {
      m_chosen->setItem(row, 0, new QTableWidgetItem(toQt(r.name)));
      continue;
    }
    auto* flag = new QTableWidgetItem(markIcon(r.obligatory ? "On_2" : "Off_2"), "");
    flag->setData(Qt::AccessibleTextRole, r.obligatory ? "On_2" : "Off_2");
    m_chosen->setItem(row, 0, flag);
    m_chosen->setItem(row, 1, new QTableWidgetItem(toQt(r.name)));
    m_chosen->setItem(row, 2, new QTableWidgetItem(toQt(xbase_text::trim(r.minCover))));
    m_chosen->setItem(row, 3, new QTableWidgetItem(toQt(xbase_text::trim(r.maxCover))));
  }
  m_count->setText(QString::number(m_rows.size()));
}

void SpeciesSelectDialog::reject()
{
  if (!m_rows.empty())
    m_kept = ui().yesNo("Save changings ?");
  QDialog::reject();
}

void SpeciesSelectDialog::install()
{
  SPECIES::selectDialog = [](SPECIES& species, std::vector<SelectRow>& rows, bool obligatory) {
    SpeciesSelectDialog dialog(species, rows, false, obligatory, QApplication::activeWindow());
    dialog.exec();
    return dialog.kept();
  };
  SPECIES::tableDialog = [](SPECIES& species, std::vector<TableRow>& rows) {
    std::vector<SelectRow> chosen;
    SpeciesSelectDialog dialog(species, chosen, true, false, QApplication::activeWindow());
    dialog.exec();
    rows.clear();
    for (const SelectRow& r : chosen)
      rows.push_back({r.number, r.layer, r.name});
    return dialog.kept();
  };
}
