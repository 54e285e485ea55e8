/*
 * Shows the species records of the work area "abu" in a table under a small tool bar, with a
 * caption and position line below. speciesColumns builds the columns from the dictionary, the
 * species list and the fields of "abu"; their functions fetch the text from the work area through
 * WorkAreaModel. Choosing a row moves "abu" to that record, and the position text is renewed after
 * that. reset() must be called when the set of species records changes; it reads the rows again
 * but keeps the columns made by the constructor.
 */
#include "releves/gui/browse_abu_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "foundation/files/control_settings.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/settings/global.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/browse.h"
#include "releves/releve_editor.h"
#include "releves/gui/multi_view_dialog.h"
#include "foundation/tables/gui/work_area_model.h"
#include "releves/multi_view.h"
#include "species/flora.h"

namespace {

// Caption of the species field with the 1-based number, taken from the dictionary: number 3 reads
// group[2]. The fallback serves when there are no settings or no species group, the number lies
// outside the group, or the caption is blank or not text.
std::string speciesCaption(int number, const std::string& fallback)
{
  const GLOBAL* g = OGLOBAL();
  if (g && g->aDict.size() >= static_cast<size_t>(dict::kSpeciesGroup)) {
    const DictGroup& group = g->aDict[dict::kSpeciesGroup - 1];
    if (number >= 1 && number <= static_cast<int>(group.size())) {
      const XbValue& caption = dict::at(group[static_cast<size_t>(number - 1)], dict::kCaption);
      if (caption.isText() && !xbase_text::trim(caption.asText()).empty())
        return xbase_text::trim(caption.asText());
    }
  }
  return fallback;
}

std::string fieldText(const WorkArea& area, const DbfField& field)
{
  // An empty number or date holds no value and shows empty, never as 0.
  if (area.holdsNoValue(field.name))
    return {};
  if (field.type == 'N' || field.type == 'F') {
    std::string out;
    // The number is written with the field's own length and decimals; the trim removes any
    // padding.
    xbnum::appendFixed(out, area.getDouble(field.name), field.length, field.decimals);
    return xbase_text::trim(out);
  }
  if (field.type == 'D')
    return area.getDate(field.name).isEmpty() ? std::string() : area.getDate(field.name).text();
  return xbase_text::trimRight(codepage::oemToAnsi(area.getString(field.name)));
}

// Order of the columns: species, layer if recorded, cover, then the further fields. The cover
// column keeps a reference to the browse, which must therefore outlive the model.
std::vector<WorkAreaModel::Column> speciesColumns(BROWSE& browse)
{
  std::vector<WorkAreaModel::Column> columns;
  columns.push_back({speciesCaption(2, "Species"),
                     [](WorkArea& a) {
                       const long number = static_cast<long>(a.getDouble("SPECIES_NR"));
                       // Number -1 marks a record shown by its original name, in square brackets
                       // to set it apart from names out of the species list.
                       if (number == -1)
                         return "[" + xbase_text::trim(codepage::oemToAnsi(a.getString("_ORIG_NAME"))) + "]";
                       // The list gives the number back for a species it does not hold.
                       FLORA* flora = OFLORA();
                       return flora ? flora->GetSpeciesName(static_cast<int>(number)) : std::to_string(number);
                     },
                     170});
  // The species-list manager knows whether the open database records layers.
  const GLOBAL* g = OGLOBAL();
  const FLORA* speciesList = OFLORA();
  // Either source is enough to show the column.
  if ((speciesList && speciesList->lIsLayer) || (g && g->lIsLayer))
    columns.push_back({speciesCaption(4, "Layer"),
                       [](WorkArea& a) {
                         const int layer = static_cast<int>(a.getDouble("LAYER"));
                         const FLORA* flora = OFLORA();
                         return flora ? flora->layerText(layer) : std::to_string(layer);
                       },
                       40});
  columns.push_back({speciesCaption(3, "Cover"),
                     [&browse](WorkArea& a) {
                       // The cover code is the species table's third field (COVER_CODE).
                       const std::string stored = a.getString(2);
                       // Without a cover object the stored code is shown unchanged.
                       return browse.oCover ? xbase_text::trim(browse.oCover->Code2Code(stored))
                                            : xbase_text::trim(stored);
                     },
                     30});
  const WorkArea* abu = Workspace::instance().area("abu");
  // With no species table open the list ends at the fixed columns.
  if (!abu)
    return columns;
  const auto& fields = abu->fields();
  // The first four fields are skipped, since species, layer and cover have columns of their own
  // above. Indexes count from 0 and dictionary numbers from 1, so the field at index 4 takes
  // caption 5.
  for (size_t i = 4; i < fields.size(); ++i) {
    const DbfField field = fields[i];
    const std::string caption =
        codepage::upper(field.name) == "_ORIG_NAME" ? "Original name" : speciesCaption(int(i) + 1, field.name);
    // The lambda holds a copy of the field description, so it does not depend on the field list of
    // "abu" staying in place. Width 0 leaves the column at the view's default width.
    columns.push_back({caption, [field](WorkArea& a) { return fieldText(a, field); }, 0});
  }
  return columns;
}

} // namespace

BrowseAbuWindow::BrowseAbuWindow(BROWSE& browse, QWidget* parent) : QWidget(parent), m_browse(browse)
{
  setObjectName("oWndAbu");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setIconSize(QSize(22, 22));
  QAction* edit = bar->addAction(QIcon::fromTheme("accessories-text-editor"), "Edit species data");
  edit->setObjectName("_edit");
  connect(edit, &QAction::triggered, this, [] { EDITSPECIES(false); });
  QAction* columns = bar->addAction(QIcon::fromTheme("format-justify-fill"), "Multi column view");
  columns->setObjectName("_columns");
  connect(columns, &QAction::triggered, this, [this] { MultiView(); });
  layout->addWidget(bar);

  m_model = new WorkAreaModel("abu", speciesColumns(browse), this);
  // The first function works out one state for a row, 1 for a synonym; the second turns it into a
  // text colour for the whole row. Numbers of 0 and below, such as the -1 of unlisted names, are
  // not looked up.
  m_model->setRowState(
      [](WorkArea& a) {
        int number = static_cast<int>(a.getDouble("SPECIES_NR"));
        FLORA* flora = OFLORA();
        return flora && number > 0 && flora->IsSynonym(number) ? 1 : 0;
      },
      [](int synonym, int, int role) -> QVariant {
        if (role == Qt::ForegroundRole && synonym)
          return QColor(Qt::darkBlue);  // navy
        return {};
      });
  m_view = new QTableView(this);
  m_view->setObjectName("oBrwAbu");
  if (const FontSpec font = GETFONT("Browse"); !font.face.empty())
    m_view->setFont(qtFont(font));
  m_view->setModel(m_model);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->verticalHeader()->hide();
  m_view->verticalHeader()->setDefaultSectionSize(18);
  // A column is never narrower than its caption ("Cover" in 30 pixels would be cut).
  const QFontMetrics captions(m_view->horizontalHeader()->font());
  // With a header margin of 4 this is 2 * 4 + 4 = 12, so a caption of 35 pixels widens a 30-pixel
  // column to 47.
  const int margins = 2 * m_view->style()->pixelMetric(QStyle::PM_HeaderMargin) + 4;
  for (size_t i = 0; i < m_model->columns().size(); ++i)
    if (const int width = m_model->columns()[i].width; width > 0)
      m_view->setColumnWidth(static_cast<int>(i),
                             std::max(width, captions.horizontalAdvance(toQt(m_model->columns()[i].title)) + margins));
  layout->addWidget(m_view, 1);
  // Connected after setModel, because that call replaces the view's selection model. The record
  // moves first, as the position text is made from the browse's current state.
  connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& index) {
    m_model->goToRow(index.row());
    updatePosition();
  });

  auto* messages = new QWidget(this);
  auto* messageLayout = new QHBoxLayout(messages);
  messageLayout->setContentsMargins(4, 1, 4, 1);
  messageLayout->addWidget(new QLabel("Species data", messages), 1);
  m_position = new QLabel(messages);
  m_position->setObjectName("oRecordAbu");
  m_position->setFixedWidth(120);
  messageLayout->addWidget(m_position);
  layout->addWidget(messages);
  // Comes last, since it uses the model, the view and the position label.
  reset();
}

void BrowseAbuWindow::reset()
{
  m_model->reset();
  setWindowTitle(toQt(m_browse.speciesTitle()));
  // Selecting a row renews the position through the signal, but an empty table sends none; the
  // call below covers both cases.
  if (m_model->rowCount() > 0)
    m_view->selectRow(0);
  updatePosition();
}

void BrowseAbuWindow::MultiView()
{
  std::vector<MultiViewLine> lines = MultiViewLine::collect(m_browse.oCover.get());
  // With no lines to show, a beep takes the place of an empty dialog.
  if (lines.empty()) {
    QApplication::beep();
    return;
  }
  const WorkArea* hab = Workspace::instance().area("hab");
  // The dialog takes over the lines. The relevé number is 0 when "hab" is not open.
  MultiViewDialog dialog(std::move(lines), hab ? static_cast<long>(hab->getDouble("RELEVE_NR")) : 0, this);
  dialog.exec();
}

void BrowseAbuWindow::updatePosition() { m_position->setText(toQt(m_browse.speciesPositionText())); }

// The window refuses to close until m_closeAllowed is set.
void BrowseAbuWindow::closeEvent(QCloseEvent* event)
{
  if (!m_closeAllowed) {
    event->ignore();
    return;
  }
  event->accept();
}
