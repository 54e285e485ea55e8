#include "species/gui/species_pick_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/gui/species_list_browse.h"

using dialog_controls::numberedButton;

namespace {

constexpr int kHelpTopic = 23;

} // namespace

SpeciesPickDialog::SpeciesPickDialog(SPECIES& species, const std::string& title,
                                     std::optional<std::pair<long, int>> start, QWidget* parent)
    : QDialog(parent), m_species(species)
{
  setObjectName("Species_Pick");
  setWindowTitle(title.empty() ? QString("Select species") : toQt(title));
  auto* layout = new QVBoxLayout(this);
  m_list = new SpeciesListBrowse(species, this);
  layout->addWidget(m_list);
  auto* row = new QHBoxLayout;
  m_layer = new QComboBox(this);
  m_layer->setObjectName("c102");
  for (const std::string& label : species.aLayer)
    m_layer->addItem(toQt(label));
  const FLORA* flora = OFLORA();
  m_layer->setEnabled(flora && flora->lIsLayer && start.has_value());
  if (start)
    m_layer->setCurrentIndex(std::clamp(start->second, 0, m_layer->count() - 1));
  m_layer->installEventFilter(this);
  row->addWidget(m_layer, 1);
  auto* ok = numberedButton("OK", 1, this);
  auto* filter = numberedButton("&Filter", 120, this);
  auto* cancel = numberedButton("Cancel", 1002, this);
  auto* help = numberedButton("&Help", 998, this);
  ok->setDefault(!(flora && flora->lIsLayer));
  for (QPushButton* b : {ok, filter, cancel, help})
    row->addWidget(b);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, [this] { take(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(filter, &QPushButton::clicked, this, [this] {
    m_species.FilterDlg(true);
    m_list->refresh();
    m_list->view()->setFocus();
  });
  connect(help, &QPushButton::clicked, this, [] { ui().showHelpTopic(kHelpTopic); });
  m_list->onChosen([this] { m_layer->isEnabled() ? m_layer->setFocus() : take(); });
  resize(520, 560);
  move(0, 0);
}

void SpeciesPickDialog::take()
{
  WorkArea* list = Workspace::instance().area(m_species.cAlias);
  if (!list || list->eof())
    return;
  const FLORA* flora = OFLORA();
  PickedSpecies picked;
  picked.number = static_cast<long>(list->getDouble("SPECIES_NR"));
  picked.layer = m_layer->currentIndex();
  picked.name = m_species.Decode() + " " + (flora ? flora->layerText(picked.layer) : std::string());
  m_picked = picked;
  accept();
}

bool SpeciesPickDialog::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == m_layer && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // A digit chooses its layer; Space opens the list.
    if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) {
      m_layer->setCurrentIndex(key->key() - Qt::Key_0);
      return true;
    }
    if (key->key() == Qt::Key_Space) {
      m_layer->showPopup();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

namespace {

// Filter_speclist: the taxon groups shown (for lists with GROUP) and the synonyms.
bool filterSpeciesList(std::array<bool, 10>& groups, bool& synonyms, bool listHasGroups)
{
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName("Filter_speclist");
  dialog.setWindowTitle("Filter");
  auto* layout = new QVBoxLayout(&dialog);
  const struct
  {
    int control;
    const char* text;
  } boxes[] = {{101, "Vascular plants"}, {103, "Stoneworts"}, {104, "Mosses"},
               {105, "Lichens"},         {106, "Mushrooms"},  {107, "Algae"}};
  std::vector<QCheckBox*> checks;
  for (size_t i = 0; i < std::size(boxes); ++i) {
    auto* check = new QCheckBox(boxes[i].text, &dialog);
    check->setObjectName(dialog_controls::controlName(boxes[i].control));
    check->setChecked(groups[i]);
    check->setEnabled(listHasGroups);
    layout->addWidget(check);
    checks.push_back(check);
  }
  auto* showSynonyms = new QCheckBox("Show synonyms", &dialog);
  showSynonyms->setObjectName("c109");
  showSynonyms->setChecked(synonyms);
  layout->addWidget(showSynonyms);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  for (size_t i = 0; i < checks.size(); ++i)
    groups[i] = checks[i]->isChecked();
  synonyms = showSynonyms->isChecked();
  return true;
}

} // namespace

void SpeciesPickDialog::install()
{
  SPECIES::filterDialog = filterSpeciesList;
  SPECIES::pickDialog = [](SPECIES& species, const std::string& title, std::optional<std::pair<long, int>> start) {
    SpeciesPickDialog dialog(species, title, start, QApplication::activeWindow());
    dialog.exec();
    return dialog.picked();
  };
}
