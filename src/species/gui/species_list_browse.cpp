#include "species/gui/species_list_browse.h"

#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/files/control_settings.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/gui/widget_control.h"
#include "foundation/tables/gui/work_area_model.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species.h"

namespace {

// Colours of the list, as Windows BGR values: grey header with blue text,
// synonyms in blue (yellow when selected), other selected rows white.
const QColor kHeaderBackground(0xC0, 0xC0, 0xC0);
const QColor kSynonymText(0x00, 0x00, 0xFF);
const QColor kSynonymSelected(0xFF, 0xFF, 0x00);
// The list's font and colour are remembered under this name.
const char* const kSettingsName = "Species";

std::string readable(WorkArea& a, const std::string& alias)
{
  const FLORA* flora = OFLORA();
  const std::string stored = a.getString("ABBREVIAT");
  std::string name = codepage::oemToAnsi(flora ? flora->DeCode(stored, alias) : stored);
  while (!name.empty() && name.back() == ' ')
    name.pop_back();
  return name;
}

} // namespace

SpeciesListBrowse::SpeciesListBrowse(SPECIES& species, QWidget* parent, bool editorColumns)
    : QWidget(parent), m_species(species)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_key = new QLabel(toQt(species.sayKey()), this);
  m_key->setObjectName("c1010");
  QFont bold("Ms Sans Serif", 9);
  bold.setBold(true);
  m_key->setFont(bold);
  layout->addWidget(m_key);

  const std::string alias = species.cAlias;
  std::vector<WorkAreaModel::Column> columns = {
      {"Scientific name", [alias](WorkArea& a) { return readable(a, alias); }, 0, {}}};
  WorkArea* list = Workspace::instance().area(alias);
  if (editorColumns)
    columns = {{"Number", [](WorkArea& a) { return std::to_string(static_cast<long>(a.getDouble("SPECIES_NR"))); }, 60, {}},
               {"Letter code", [](WorkArea& a) { return codepage::oemToAnsi(a.getString("LETTERCODE")); }, 90, {}},
               columns.front()};
  else if (list && list->fieldIndex("NATIVENAME") >= 0)
    columns.push_back({"Native name", [](WorkArea& a) {
                         std::string text;
                         a.getMemo("NATIVENAME", text);
                         return codepage::oemToAnsi(text.empty() ? a.getString("NATIVENAME") : text);
                       }, 0, {}});
  m_model = new WorkAreaModel(alias, columns, this);
  m_model->setRowState([](WorkArea& a) { return a.fieldIndex("SYNONYM") >= 0 && a.getBool("SYNONYM") ? 1 : 0; },
                       [](int synonym, int, int role) -> QVariant {
                         if (role == Qt::ForegroundRole && synonym)
                           return kSynonymText;
                         return {};
                       });
  m_view = new QTableView(this);
  m_view->setObjectName("c101");
  m_view->setModel(m_model);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setShowGrid(false);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->verticalHeader()->hide();
  m_view->verticalHeader()->setDefaultSectionSize(18);
  m_view->horizontalHeader()->setStretchLastSection(true);
  m_view->horizontalHeader()->setStyleSheet(
      QString("QHeaderView::section { background: %1; color: %2; }").arg(kHeaderBackground.name(), kSynonymText.name()));
  m_view->setStyleSheet(QString("QTableView::item:selected { background: #000080; color: white; }"));
  m_view->setContextMenuPolicy(Qt::CustomContextMenu);
  {
    WidgetControl control(m_view);
    control.setFont(GETFONT(kSettingsName));
    control.setBackColor(GETCOLOR(kSettingsName));
  }
  m_view->installEventFilter(this);
  // Dead keys and input methods deliver their letters to the search too.
  m_view->setAttribute(Qt::WA_InputMethodEnabled, true);
  connect(m_view, &QTableView::customContextMenuRequested, this, &SpeciesListBrowse::rightClick);
  connect(m_view, &QTableView::doubleClicked, this, [this] {
    m_key->setText(toQt(std::to_string(static_cast<long>(Workspace::instance().area(m_species.cAlias)->getDouble(
                            "SPECIES_NR"))) +
                        " - " + m_species.Decode()));
    if (m_chosen)
      m_chosen();
  });
  connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& index) {
    m_model->goToRow(index.row());
    m_author->setText(toQt(m_species.SayAuthor()));
  });
  layout->addWidget(m_view);
  if (editorColumns) {
    m_view->setColumnWidth(0, 60);
    m_view->setColumnWidth(1, 90);
  } else if (columns.size() > 1) {
    m_view->setColumnWidth(0, 260);
  }
  m_author = new QLabel(this);
  m_author->setObjectName("c1000");
  layout->addWidget(m_author);
  refresh();
}

void SpeciesListBrowse::refresh()
{
  m_model->reset();
  showCurrent();
}

void SpeciesListBrowse::showCurrent()
{
  const int row = std::max(0, m_model->currentRow());
  if (m_model->rowCount() > 0) {
    const QModelIndex index = m_model->index(row, 0);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
  }
  m_key->setText(toQt(m_species.sayKey()));
  m_author->setText(toQt(m_species.SayAuthor()));
}

void SpeciesListBrowse::typeKey(int key)
{
  const int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() + 1 : 1;
  const int finished = m_species.IncrSearch(key, column);
  refresh();
  if (finished == 1 && m_chosen)
    m_chosen();
}

bool SpeciesListBrowse::eventFilter(QObject* watched, QEvent* event)
{
  // A letter composed with a dead key (or by an input method) arrives as
  // committed text rather than as a key.
  if (watched == m_view && event->type() == QEvent::InputMethod) {
    const std::string text = fromQt(static_cast<QInputMethodEvent*>(event)->commitString());
    for (const char c : text)
      if (static_cast<unsigned char>(c) > SPECIES::kSpace)
        typeKey(static_cast<unsigned char>(c));
    return !text.empty();
  }
  if (watched != m_view || event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  int code = 0;
  switch (key->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter: code = SPECIES::kEnter; break;
  case Qt::Key_Backspace: code = SPECIES::kBackspace; break;
  case Qt::Key_Escape:
    if (m_species.cKey.empty() && m_species.cFilter1.empty())
      return false;  // Esc with nothing to clear closes the dialog
    code = SPECIES::kEscape;
    break;
  default: {
    const std::string text = fromQt(key->text());
    if (text.size() != 1 || static_cast<unsigned char>(text[0]) < SPECIES::kSpace)
      return false;
    code = static_cast<unsigned char>(text[0]);
  }
  }
  typeKey(code);
  return true;
}

void SpeciesListBrowse::rightClick(const QPoint& at)
{
  const FLORA* flora = OFLORA();
  std::vector<std::string> items = {"Acoustic warnings"};
  const bool layers = flora && flora->lIsLayer;
  if (layers)
    items.push_back("Reset layer");
  items.push_back("Select font");
  items.push_back("Select color");
  const int chosen = ui().popupMenu(items, at.y(), at.x());
  if (chosen < 0 || chosen >= static_cast<int>(items.size()))
    return;
  const std::string& item = items[static_cast<size_t>(chosen)];
  WidgetControl control(m_view);
  if (item == "Acoustic warnings")
    m_species.toggleBeep();
  else if (item == "Reset layer")
    m_species.toggleResetLayer();
  else if (item == "Select font")
    SETFONT(control, kSettingsName);
  else if (item == "Select color")
    SETCOLOR_(control, kSettingsName);
}
