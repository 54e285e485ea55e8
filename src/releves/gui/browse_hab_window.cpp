#include "releves/gui/browse_hab_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "foundation/settings/access.h"
#include "foundation/files/control_settings.h"
#include "foundation/settings/global.h"
#include "foundation/ui/command_registry.h"
#include "foundation/ui/gui/bitmap_icon.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/gui/browse_abu_window.h"
#include "releves/gui/browse_context_menu.h"
#include "releves/gui/frozen_columns.h"
#include "releves/gui/hab_message_bar.h"
#include "releves/gui/header_cell_delegate.h"
#include "foundation/tables/gui/work_area_model.h"
#include "releves/gui/window_places.h"
#include "releves/header_field.h"
#include "releves/releve_editor.h"
#include "releves/table_entry.h"
#include "releves/selection.h"
#include "databases/tadmin.h"

namespace {

// Row state: the two marks in the low bits, the quality mark (0 to 3) above them.
enum RowFlag { kSelected = 1, kDeleted = 2, kQualityShift = 2 };
constexpr int kQualityMarks = 3;

std::vector<WorkAreaModel::Column> headerColumns(const BROWSE& browse)
{
  std::vector<WorkAreaModel::Column> columns = {
      {"", [](WorkArea&) { return std::string(); }, 20},
      {".", [](WorkArea&) { return std::string(); }, 20},
      {".", [](WorkArea&) { return std::string(); }, 20},
  };
  const WorkArea* hab = Workspace::instance().area("hab");
  for (int number : browse.aColumns) {
    const HeaderField field = HeaderField::of(*hab, number);
    WorkAreaModel::Column c;
    c.title = field.mandatory ? "* " + field.caption : field.caption;
    if (field.mandatory)
      c.headerForeground = QColor(Qt::darkRed);
    c.text = [field](WorkArea& a) { return field.text(a); };
    c.width = number == dict::kRemarksField ? 350 : 0;
    columns.push_back(std::move(c));
  }
  return columns;
}

} // namespace

void BrowseHabWindow::install(QMdiArea* mdi)
{
  editRemarks = editRemarksBox;
  CommandRegistry::instance().add("COPY2CLIP:1", [] {
    if (OBROWSE())
      COPY2CLIP();
  });
  BROWSE::openHabWindow = [mdi](BROWSE& browse) {
    auto* window = new BrowseHabWindow(browse, mdi);
    QMdiSubWindow* sub = mdi->addSubWindow(window);
    sub->setMinimumWidth(550);
    sub->show();
    browse.OpenAbu();
    window_places::placeDefault(mdi);
    window->rowChanged();
    window->m_view->setFocus();
    const int mozaiek = OGLOBAL() ? OGLOBAL()->nMozaiek : 0;
    if (mozaiek == 1)
      window_places::cascade(mdi);
    else if (mozaiek == 2 || mozaiek == 3)
      window_places::tile(mdi, mozaiek == 3);
  };
  BROWSE::openAbuWindow = [mdi](BROWSE& browse) {
    // A header window closed a moment ago (reopening) lives on until its
    // deletion runs: the species window belongs to this browse's own.
    BrowseHabWindow* header = nullptr;
    for (BrowseHabWindow* candidate : mdi->findChildren<BrowseHabWindow*>())
      if (&candidate->m_browse == &browse && !candidate->m_closing)
        header = candidate;
    if (!header || header->m_abu)
      return;
    header->m_abu = new BrowseAbuWindow(browse);
    QMdiSubWindow* sub = mdi->addSubWindow(header->m_abu);
    sub->show();
    window_places::placeDefault(mdi);
  };
}

BrowseHabWindow::BrowseHabWindow(BROWSE& browse, QMdiArea* mdi, QWidget* parent)
    : QWidget(parent), m_browse(browse), m_mdi(mdi)
{
  setObjectName("oWndHab");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(toQt(browse.title()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  createToolBar();
  createGrid();
  m_messages = new HabMessageBar(m_browse, m_model->rowCount(), this);
  layout->addWidget(m_messages);
  installView();
}

BrowseHabWindow::~BrowseHabWindow()
{
  if (m_closing)
    return;
  m_browse.view = {};
  if (SELECTION* selection = OSELECT())
    selection->refreshHeaderGrid = nullptr;
}

void BrowseHabWindow::createToolBar()
{
  auto* bar = new QToolBar(this);
  bar->setIconSize(QSize(22, 22));
  const struct
  {
    const char* bitmap;
    const char* theme;
    const char* tooltip;
    bool group;
  } buttons[] = {
      {"_edit", "accessories-text-editor", "Edit header data", false},
      {"_new", "document-new", "Add a new releve", false},
      {"_browse", "x-office-spreadsheet", "Add a table", false},
      {"_del", "edit-delete", "Delete/recall current releve", false},
      {"_gotop", "go-first", "Go to first releve", true},
      {"_prev", "go-previous", "Go to previous page", false},
      {"_next", "go-next", "Go to next page", false},
      {"_gobottom", "go-last", "Go to last releve", false},
      {"_query", "system-search", "Build query", true},
      {"_filter", "edit-find-replace", "Filter selected releves", false},
      {"_design", "preferences-system", "Organise header data", true},
      {"_printer", "document-print", "Print releve", true},
      {"_copy", "edit-copy", "Copy releve to clipboard", false},
      {"_world", "applications-internet", "Show location of current releve", false},
      {"_help", "help-browser", "Show help", true},
      {"_close", "process-stop", "Close database", false},
  };
  for (const auto& b : buttons) {
    if (b.group)
      bar->addSeparator();
    QAction* action = bar->addAction(QIcon::fromTheme(b.theme), b.tooltip);
    action->setObjectName(b.bitmap);
    action->setToolTip(b.tooltip);
    connectButton(action);
  }
  bar->addWidget(new QLabel(" Sort by ", bar));
  m_sort = new QComboBox(bar);
  m_sort->setObjectName("oSort");
  m_sort->setFixedWidth(170);
  m_sort->setToolTip("Select item on which to sort table");
  for (const std::string& caption : m_browse.sortCaptions())
    m_sort->addItem(toQt(caption));
  m_sort->setCurrentText(toQt(m_browse.cOrder));
  connect(m_sort, &QComboBox::textActivated, this, [this](const QString& text) { m_browse.Order(fromQt(text)); });
  bar->addWidget(m_sort);
  layout()->addWidget(bar);
}

void BrowseHabWindow::connectButton(QAction* action)
{
  const std::string name = fromQt(action->objectName());
  if (name == "_del")
    connect(action, &QAction::triggered, this, [this] { m_browse.MarkDel(); });
  else if (name == "_gotop")
    connect(action, &QAction::triggered, this, [this] { goToRow(0); });
  else if (name == "_gobottom")
    connect(action, &QAction::triggered, this, [this] { goToRow(m_model->rowCount() - 1); });
  else if (name == "_prev" || name == "_next")
    connect(action, &QAction::triggered, this, [this, name] {
      const int page = std::max(1, m_view->viewport()->height() / 18);
      goToRow(std::clamp(m_model->currentRow() + (name == "_next" ? page : -page), 0, m_model->rowCount() - 1));
    });
  else if (name == "_edit")
    connect(action, &QAction::triggered, this, [] { EDITHEADER(false); });
  else if (name == "_new")
    connect(action, &QAction::triggered, this, [] { ADDRELEVE(); });
  else if (name == "_browse")
    connect(action, &QAction::triggered, this, [] { ADDTABLE(); });
  else if (name == "_filter")
    connect(action, &QAction::triggered, this, [this] { m_browse.Filter(); });
  else if (name == "_help")
    connect(action, &QAction::triggered, this, [] { ui().showHelpTopic(75); });
  else if (name == "_query")
    connect(action, &QAction::triggered, this, [] { CommandRegistry::instance().run("_QUERY"); });
  else if (name == "_printer")
    connect(action, &QAction::triggered, this, [this] { PrintReleve(this); });
  else if (name == "_copy")
    connect(action, &QAction::triggered, this, [] { COPY2CLIP(); });
  else if (name == "_close")
    connect(action, &QAction::triggered, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
  else if (name == "_design")
    connectCommand(action, "DEFINEFORM");
  else if (name == "_world")
    connectMapButton(action);
  else
    action->setEnabled(false);
}

void BrowseHabWindow::connectCommand(QAction* action, const std::string& command)
{
  // Commands of higher layers are reached by name; a button whose command is not there stays off.
  action->setEnabled(CommandRegistry::instance().has(command));
  connect(action, &QAction::triggered, this, [command] { CommandRegistry::instance().run(command); });
}

void BrowseHabWindow::connectMapButton(QAction* action)
{
  // The button draws the map of the current relevé; its drop-down also offers the globe viewer.
  connectCommand(action, "DRAWMAP:current");
  auto* menu = new QMenu(this);
  menu->setObjectName("worldMenu");
  QAction* draw = menu->addAction("Draw map");
  draw->setEnabled(action->isEnabled());
  connect(draw, &QAction::triggered, this, [] { CommandRegistry::instance().run("DRAWMAP:current"); });
  const std::string globe = "SHOWGOOGLEEARTH";
  QAction* earth = menu->addAction("Google Earth");
  earth->setEnabled(CommandRegistry::instance().has(globe));
  connect(earth, &QAction::triggered, this, [globe] { CommandRegistry::instance().run(globe); });
  action->setMenu(menu);
}

void BrowseHabWindow::createGrid()
{
  m_model = new WorkAreaModel("hab", headerColumns(m_browse), this);
  installRowColours();
  auto fieldOf = [this](int column) {
    const int i = column - kFirstDataColumn;
    return i >= 0 && i < static_cast<int>(m_browse.aColumns.size()) ? m_browse.aColumns[static_cast<size_t>(i)] : 0;
  };
  m_model->setEditor([this, fieldOf](int column) { return m_browse.cellEditable(fieldOf(column)); },
                     [this, fieldOf](int column, const std::string& text) {
                       return m_browse.EditCell(fieldOf(column), text, BROWSE::kKeyReturn, column);
                     });
  m_view = new QTableView(this);
  m_view->setObjectName("oBrwHab");
  m_view->setModel(m_model);
  m_view->setItemDelegate(new HeaderCellDelegate(fieldOf, m_view));
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setEditTriggers(m_browse.lTableEdit ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                    QAbstractItemView::AnyKeyPressed
                                              : QAbstractItemView::NoEditTriggers);
  // In form editing a double click opens the header form.
  connect(m_view, &QTableView::doubleClicked, this, [this, fieldOf](const QModelIndex& index) {
    if (!m_browse.lTableEdit)
      EDITHEADER(false);
    else if (fieldOf(index.column()) == dict::kRemarksField)
      MODIFYREMARKS();
  });
  m_view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_view, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = m_view->indexAt(at);
    if (!index.isValid())
      return;
    // The clicked cell becomes the current one where it is: the grid does not
    // move under the mouse, so the next click finds the same column there.
    keepingColumns([&] { m_view->setCurrentIndex(index); });
    showHeaderContextMenu(m_browse, index.column() - kFirstDataColumn, m_view->viewport()->mapToGlobal(at),
                          {m_view, m_frozen});
  });
  // A click on a column header searches and replaces in that column.
  connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, fieldOf](int column) {
    const int field = fieldOf(column);
    if (field > 1 && m_browse.editRight() && BROWSE::replaceItem)
      BROWSE::replaceItem(field);
  });
  m_view->setStyleSheet("QTableView::item:selected { background: grey; color: white; }");
  if (const FontSpec font = GETFONT("Browse"); !font.face.empty())
    m_view->setFont(qtFont(font));
  const bool lines = GETLINESTYLE("xBrowse") != 0;
  m_view->setShowGrid(lines);
  m_view->verticalHeader()->setDefaultSectionSize(lines ? 18 : 17);
  m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_view->horizontalHeader()->setSectionsMovable(true);
  // Captions are measured in the plain font; a bold current section would be cut.
  m_view->horizontalHeader()->setHighlightSections(false);
  m_view->setColumnHidden(kQualityColumn, true);
  setColumnWidths();
  m_view->installEventFilter(this);
  connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& index) {
    if (index.isValid() && m_model->goToRow(index.row()))
      rowChanged();
  });
  if (m_browse.oAssocia && m_browse.oAssocia->resultsOpen()) {
    // The identification result of the current relevé under the grid.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName("oSplit");
    split->addWidget(m_view);
    m_identification = new QPlainTextEdit(split);
    m_identification->setObjectName("oGet");
    m_identification->setReadOnly(true);
    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    m_identification->setFont(font);
    split->addWidget(m_identification);
    split->setStretchFactor(0, 1);
    split->setSizes({400, 200});
    layout()->addWidget(split);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(split, 1);
  } else {
    layout()->addWidget(m_view);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_view, 1);
  }
  createFrozenView();
}

// Selected relevés on yellow, the rest on the browse background; the mark bitmaps.
void BrowseHabWindow::installRowColours()
{
  const QColor background = qtColor(GETCOLOR("Browse_Back"));
  const QIcon deletedIcon = markIcon("deleted_");
  const QIcon selectedIcon = markIcon("on_3");
  std::vector<QIcon> qualityIcons;
  for (int mark = 1; mark <= kQualityMarks; ++mark)
    qualityIcons.push_back(markIcon(BROWSE::qualityBitmap(mark)));
  m_model->setRowState(
      [this](WorkArea& a) {
        int flags = m_browse.isDeleted(static_cast<long>(a.getDouble("RELEVE_NR"))) ? kDeleted : 0;
        return flags | (m_browse.SeekSel() ? kSelected : 0) | (m_browse.qualityMark() << kQualityShift);
      },
      [background, deletedIcon, selectedIcon, qualityIcons](int state, int column, int role) -> QVariant {
        const int quality = state >> kQualityShift;
        if (role == Qt::DecorationRole && column == kQualityColumn && quality > 0)
          return qualityIcons[static_cast<size_t>(quality - 1)];
        if (role == Qt::BackgroundRole)
          return (state & kSelected) ? QColor(255, 255, 0) : background;
        if (role == Qt::ForegroundRole)
          return QColor(Qt::black);
        if (role == Qt::DecorationRole && column == kDeletedColumn && (state & kDeleted))
          return deletedIcon;
        if (role == Qt::DecorationRole && column == kSelectedColumn && (state & kSelected))
          return selectedIcon;
        if (role == Qt::AccessibleTextRole && column == kQualityColumn)
          return toQt(BROWSE::qualityBitmap(quality));
        if (role == Qt::AccessibleTextRole && column >= kDeletedColumn && column <= kSelectedColumn)
          return QString(((column == kDeletedColumn ? kDeleted : kSelected) & state) ? "x" : "");
        return {};
      });
}

// Remarks 350 pixels; others as wide as the wider of header and field (plus 6 and the cell margins).
void BrowseHabWindow::setColumnWidths()
{
  const QFontMetrics metrics(m_view->font());
  const WorkArea* hab = Workspace::instance().area("hab");
  for (int i = 0; i < m_model->columnCount(); ++i) {
    int width = m_model->columns()[static_cast<size_t>(i)].width;
    if (width == 0 && hab) {
      // Measuring every row would read the whole table: the field length stands for the data.
      const HeaderField field = HeaderField::of(*hab, m_browse.aColumns[static_cast<size_t>(i - kFirstDataColumn)]);
      const QString header = toQt(m_model->columns()[static_cast<size_t>(i)].title);
      const int data = metrics.horizontalAdvance(QString(field.length, '0'));
      width = std::min(350, std::max(metrics.horizontalAdvance(header), data) + 6 + 12);
    }
    m_view->setColumnWidth(i, width);
  }
}

void BrowseHabWindow::createFrozenView()
{
  m_frozenColumns = kFirstDataColumn + (m_browse.lLmfVersion ? 2 : 1);
  m_frozenPlace = new FrozenColumns(m_view, m_frozenColumns);
  m_frozen = m_frozenPlace->overlay();
  m_frozen->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_frozen, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = m_frozen->indexAt(at);
    if (!index.isValid() || index.column() < kFirstDataColumn)
      return;
    keepingColumns([&] { goToRow(index.row()); });
    showHeaderContextMenu(m_browse, index.column() - kFirstDataColumn, m_frozen->viewport()->mapToGlobal(at),
                          {m_view, m_frozen});
  });
  connect(m_frozen, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.column() == kQualityColumn)
      m_browse.MarkNDFF();
    else if (index.column() == kDeletedColumn)
      m_browse.MarkDel();
    else if (index.column() == kSelectedColumn)
      m_browse.MarkSel();
  });
}

void BrowseHabWindow::installView()
{
  BROWSE::View& v = m_browse.view;
  v.resetHab = [this] {
    m_model->reset();
    followCurrentRecord();
  };
  v.refreshHab = [this] {
    m_model->refreshRows();
    followCurrentRecord();
  };
  v.resetAbu = [this] {
    if (m_abu)
      m_abu->reset();
  };
  v.showFilterItem = [this](bool on) { showFilterItem(on); };
  // Commands of the selection window change which rows are yellow.
  if (SELECTION* selection = OSELECT())
    selection->refreshHeaderGrid = [this] {
      if (!m_closing)
        m_browse.view.refreshHab();
    };
  v.showSortCaption = [this](const std::string& caption) { m_sort->setCurrentText(toQt(caption)); };
  // The cell editor commits when it loses the focus.
  v.endCellEdit = [this] { m_view->setFocus(); };
  v.close = [this] {
    if (QWidget* frame = parentWidget())
      frame->close();
    else
      close();
  };
}

void BrowseHabWindow::showFilterItem(bool on) { m_messages->showFilter(on); }

void BrowseHabWindow::rowChanged()
{
  m_messages->showPosition(m_browse.positionText());
  if (m_frozen)
    m_frozen->viewport()->update();
  m_browse.rowChanged();
  if (m_identification && m_browse.oAssocia)
    m_identification->setPlainText(toQt(m_browse.oAssocia->releveText()));
  if (TADMIN* admin = OADMIN())
    m_messages->showProvenance(admin->Status(), admin->lChanged());
}

// Shows the record "hab" stands on as the grid's current row.
void BrowseHabWindow::followCurrentRecord()
{
  const int row = m_model->currentRow();
  if (row >= 0 && row != m_view->currentIndex().row()) {
    goToRow(row);
    return;
  }
  if (row >= 0)
    keepingColumns([&] { m_view->scrollTo(m_model->index(row, kFirstDataColumn)); });
  rowChanged();
}

void BrowseHabWindow::keepingColumns(const std::function<void()>& move)
{
  QScrollBar* across = m_view->horizontalScrollBar();
  const int at = across->value();
  move();
  across->setValue(at);
}

void BrowseHabWindow::goToRow(int row)
{
  if (row < 0 || row >= m_model->rowCount())
    return;
  const QModelIndex index = m_model->index(row, std::max(kFirstDataColumn, m_view->currentIndex().column()));
  if (index.row() == m_view->currentIndex().row()) {
    m_model->goToRow(row);
    rowChanged();
  } else {
    m_view->setCurrentIndex(index);
  }
  m_view->scrollTo(index);
  m_view->setFocus();
}

bool BrowseHabWindow::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != m_view || event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  switch (key->key()) {
  case Qt::Key_PageDown:
    if (!ctrl)
      break;
    goToRow(m_model->rowCount() - 1);
    return true;
  case Qt::Key_PageUp:
    if (!ctrl)
      break;
    goToRow(0);
    return true;
  case Qt::Key_Space: m_browse.MarkSel(); return true;
  case Qt::Key_Delete: m_browse.MarkDel(); return true;
  case Qt::Key_Insert: ADDRELEVE(); return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Shift+Enter edits the header, Ctrl+Enter the species; plain Enter edits a cell in table mode.
    if (key->modifiers() & Qt::ShiftModifier) {
      EDITHEADER(false);
      return true;
    }
    if (ctrl) {
      EDITSPECIES(false);
      return true;
    }
    if (!m_browse.lTableEdit) {
      EDITHEADER(false);
      return true;
    }
    break;
  case Qt::Key_Backspace:
    if (!(key->modifiers() & Qt::ShiftModifier))
      break;
    m_browse.MarkNDFF();
    return true;
  default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void BrowseHabWindow::closeEvent(QCloseEvent* event)
{
  m_closing = true;
  if (SELECTION* selection = OSELECT())
    selection->refreshHeaderGrid = nullptr;
  m_browse.view = {};
  if (m_abu) {
    m_abu->allowClose();
    if (QWidget* frame = m_abu->parentWidget())
      frame->close();
    else
      m_abu->close();
    m_abu = nullptr;
  }
  if (OBROWSE() == &m_browse)
    m_browse.Close();
  event->accept();
}
