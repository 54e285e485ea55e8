#include "releves/gui/query_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/settings/access.h"
#include "foundation/ui/command_registry.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/paths/paths.h"
#include "releves/gui/query_item_dialogs.h"
#include "releves/gui/query_status_dialog.h"
#include "releves/selection.h"

using dialog_controls::controlName;
using dialog_controls::numberedButton;

std::function<bool(std::vector<QuerySpecies>&, bool)> QueryDialog::pickSpecies;

namespace {

QRadioButton* radio(const QString& text, int number, QButtonGroup* group, int id, QWidget* parent)
{
  auto* b = new QRadioButton(text, parent);
  b->setObjectName(controlName(number));
  group->addButton(b, id);
  return b;
}

} // namespace

QueryDialog::QueryDialog(QUERY& query, QWidget* parent) : QDialog(parent), m_query(query)
{
  setObjectName("Query032");
  setWindowTitle("Query builder");
  auto* layout = new QVBoxLayout(this);
  m_tabs = new QTabWidget(this);
  QWidget* header = buildPage(m_header, QUERY::kHeader, 101);
  header->setObjectName("Query1");
  m_tabs->addTab(header, "&Header data");
  auto* speciesPage = new QWidget(this);
  speciesPage->setObjectName("Query2");
  auto* speciesLayout = new QVBoxLayout(speciesPage);
  speciesLayout->addWidget(buildSpeciesLists());
  speciesLayout->addWidget(buildPage(m_species, QUERY::kSpecies, 201));
  m_tabs->addTab(speciesPage, "&Species data");
  layout->addWidget(m_tabs);
  layout->addWidget(buildBottom());
  refresh();
  resize(760, 560);
}

QWidget* QueryDialog::buildPage(Page& page, int group, int first)
{
  page.group = group;
  page.fields = QUERY::Fields(group);
  auto* box = new QGroupBox(group == QUERY::kHeader ? "Header attributes" : "Species attributes", this);
  auto* grid = new QGridLayout(box);
  grid->addWidget(new QLabel("Select item", box), 0, 0);
  page.items = new QListWidget(box);
  page.items->setObjectName(controlName(first));
  for (const QueryField& f : page.fields)
    page.items->addItem(toQt(f.caption));
  if (page.items->count() > 0)
    page.items->setCurrentRow(0);
  grid->addWidget(page.items, 1, 0, 4, 1);
  auto* range = numberedButton("Define &range", first + 1, box);
  auto* list = numberedButton("Define &list", first + 2, box);
  connect(range, &QPushButton::clicked, this, [this, &page] { defineRange(page); });
  connect(list, &QPushButton::clicked, this, [this, &page] { defineList(page); });
  connect(page.items, &QListWidget::itemDoubleClicked, this, [this, &page] { defineRange(page); });
  grid->addWidget(range, 1, 1);
  grid->addWidget(list, 2, 1);
  auto* combine = new QGroupBox("Combine criteria with", box);
  auto* ops = new QVBoxLayout(combine);
  page.operators = new QButtonGroup(combine);
  ops->addWidget(radio("and", first + 4, page.operators, 1, combine));
  ops->addWidget(radio("or", first + 5, page.operators, 2, combine));
  ops->addWidget(radio("and not", first + 6, page.operators, 3, combine));
  page.operators->button(1)->setChecked(true);
  grid->addWidget(combine, 3, 1);
  page.condition = new QPlainTextEdit(box);
  page.condition->setObjectName(controlName(first + 3));
  page.condition->setMinimumHeight(70);
  grid->addWidget(page.condition, 5, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  return box;
}

QWidget* QueryDialog::buildSpeciesLists()
{
  auto* box = new QGroupBox("Species", this);
  auto* grid = new QGridLayout(box);
  auto* andOr = numberedButton("And/&Or", 111, box);
  auto* andNot = numberedButton("And &Not", 113, box);
  connect(andOr, &QPushButton::clicked, this, &QueryDialog::pickAndOr);
  connect(andNot, &QPushButton::clicked, this, &QueryDialog::pickAndNot);
  if (!pickSpecies) {
    for (QPushButton* b : {andOr, andNot}) {
      b->setEnabled(false);
      b->setToolTip("The species picker is not available");
    }
  }
  m_andOrCount = new QLabel(box);
  m_andOrCount->setObjectName(controlName(11));
  m_outOf = new QLabel(box);
  m_outOf->setObjectName(controlName(12));
  m_match = new QSpinBox(box);
  m_match->setObjectName(controlName(119));
  m_match->setRange(0, 99);
  connect(m_match, &QSpinBox::valueChanged, this, [this](int v) { m_query.nMatch = v; });
  m_andNotCount = new QLabel(box);
  m_andNotCount->setObjectName(controlName(13));
  grid->addWidget(andOr, 0, 0);
  grid->addWidget(m_andOrCount, 0, 1);
  grid->addWidget(new QLabel("Select", box), 0, 2);
  grid->addWidget(m_match, 0, 3);
  grid->addWidget(m_outOf, 0, 4);
  grid->addWidget(andNot, 1, 0);
  grid->addWidget(m_andNotCount, 1, 1);
  grid->setColumnStretch(5, 1);
  return box;
}

QWidget* QueryDialog::buildBottom()
{
  auto* bottom = new QWidget(this);
  auto* row = new QHBoxLayout(bottom);
  auto* current = new QGroupBox("Current selection", bottom);
  auto* currentLayout = new QHBoxLayout(current);
  m_oldSel = new QButtonGroup(current);
  currentLayout->addWidget(radio("Delete", 301, m_oldSel, 1, current));
  currentLayout->addWidget(radio("Restrict", 302, m_oldSel, 2, current));
  currentLayout->addWidget(radio("Extend", 303, m_oldSel, 3, current));
  current->setEnabled(OSELECT() && OSELECT()->count() > 0);
  row->addWidget(current);
  auto* embargoBox = new QGroupBox("Embargo filter", bottom);
  auto* embargoLayout = new QHBoxLayout(embargoBox);
  m_embargo = new QCheckBox("Exclude embargo data", embargoBox);
  m_embargo->setObjectName(controlName(304));
  m_embargo->setEnabled(QUERY::EmbargoOffered());
  embargoLayout->addWidget(m_embargo);
  row->addWidget(embargoBox);
  row->addStretch();
  auto* buttons = new QGridLayout;
  auto* run = numberedButton("E&xecute", 1, bottom);
  auto* undo = numberedButton("&Undo", 120, bottom);
  undo->setToolTip("Remove last criterium");
  auto* saveButton = numberedButton("&Save", 121, bottom);
  saveButton->setToolTip("Save criteria");
  auto* retrieveButton = numberedButton("&Retrieve", 122, bottom);
  retrieveButton->setToolTip("Restore criteria");
  auto* cancel = numberedButton("&Cancel", 2, bottom);
  auto* help = dialog_controls::helpButton(65, bottom);
  run->setDefault(true);
  connect(run, &QPushButton::clicked, this, &QueryDialog::execute);
  connect(undo, &QPushButton::clicked, this, &QueryDialog::undo);
  connect(saveButton, &QPushButton::clicked, this, &QueryDialog::save);
  connect(retrieveButton, &QPushButton::clicked, this, &QueryDialog::retrieve);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(run, 0, 0);
  buttons->addWidget(undo, 0, 1);
  buttons->addWidget(saveButton, 0, 2);
  buttons->addWidget(retrieveButton, 1, 0);
  buttons->addWidget(cancel, 1, 1);
  buttons->addWidget(help, 1, 2);
  row->addLayout(buttons);
  return bottom;
}

QueryDialog::Page& QueryDialog::currentPage() { return m_tabs->currentIndex() == 0 ? m_header : m_species; }

void QueryDialog::collect()
{
  m_query.cHabCondition = xbase_text::trimRight(fromQt(m_header.condition->toPlainText()));
  m_query.cAbuCondition = xbase_text::trimRight(fromQt(m_species.condition->toPlainText()));
  m_query.nOldSel = static_cast<QUERY::OldSelection>(m_oldSel->checkedId() > 0 ? m_oldSel->checkedId() : 1);
  m_query.lEmbargo = QUERY::EmbargoForced() || m_embargo->isChecked();
  m_query.nMatch = m_match->value();
}

void QueryDialog::refresh()
{
  m_header.condition->setPlainText(toQt(m_query.cHabCondition));
  m_species.condition->setPlainText(toQt(m_query.cAbuCondition));
  for (Page* page : {&m_header, &m_species})
    for (QAbstractButton* b : page->operators->buttons())
      b->setEnabled(!xbase_text::trim(m_query.condition(page->group)).empty());
  const long obligatory = m_query.nFixed;
  QString count = QString::number(m_query.aAndOr.size());
  if (obligatory > 0)
    count += "  (" + QString::number(obligatory) + " obligatoir)";
  m_andOrCount->setText(count);
  m_outOf->setText("out of " + QString::number(m_query.nonObligatory()));
  m_match->blockSignals(true);
  m_match->setMaximum(static_cast<int>(std::max(0L, m_query.nonObligatory())));
  m_match->setValue(static_cast<int>(m_query.nMatch));
  m_match->blockSignals(false);
  m_match->setEnabled(m_query.aAndOr.size() > 1);
  m_andNotCount->setText(QString::number(m_query.aAndNot.size()));
  if (QAbstractButton* b = m_oldSel->button(static_cast<int>(m_query.nOldSel)))
    b->setChecked(true);
  m_embargo->setChecked(m_query.lEmbargo);
}

void QueryDialog::addCriterion(Page& page, const std::vector<std::string>* range, const std::vector<std::string>* list)
{
  collect();
  const auto op = static_cast<QUERY::Operator>(page.operators->checkedId() > 0 ? page.operators->checkedId() : 1);
  m_query.Condition(page.items->currentRow(), op, range, list, page.group);
  refresh();
}

void QueryDialog::defineRange(Page& page)
{
  const int row = page.items->currentRow();
  if (row < 0 || row >= static_cast<int>(page.fields.size()))
    return;
  QueryRangeDialog dialog(page.fields[static_cast<size_t>(row)], this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const std::vector<std::string> range = dialog.range();
  if (!range.empty())
    addCriterion(page, &range, nullptr);
}

void QueryDialog::defineList(Page& page)
{
  const int row = page.items->currentRow();
  if (row < 0 || row >= static_cast<int>(page.fields.size()))
    return;
  QueryListDialog dialog(page.fields[static_cast<size_t>(row)], this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const std::vector<std::string> list = dialog.values();
  if (!list.empty())
    addCriterion(page, nullptr, &list);
}

void QueryDialog::pickAndOr()
{
  collect();
  std::vector<QuerySpecies> rows = m_query.aAndOr;
  if (!pickSpecies || !pickSpecies(rows, true))
    return;
  m_query.SetAndOr(rows);
  refresh();
}

void QueryDialog::pickAndNot()
{
  collect();
  std::vector<QuerySpecies> rows = m_query.aAndNot;
  if (!pickSpecies || !pickSpecies(rows, false))
    return;
  m_query.aAndNot.clear();
  for (const QuerySpecies& s : rows)
    if (s.number > 0)
      m_query.aAndNot.push_back(s);
  refresh();
}

void QueryDialog::undo()
{
  collect();
  m_query.Undo(currentPage().group);
  refresh();
}

void QueryDialog::save()
{
  collect();
  m_query.Save();
}

void QueryDialog::retrieve()
{
  if (m_query.Restore())
    refresh();
}

void QueryDialog::execute()
{
  collect();
  if (!m_query.HasCriteria()) {
    ui().alert("Define selection criteria first");
    return;
  }
  {
    QueryStatusDialog status(this);
    status.show();
    m_query.Execute(&status);
  }
  if (const ACCESS* access = OACCESS())
    m_query.Save(paths::withSlash(access->cOldSelDir) + "autosave.sel");
  accept();
}

void installQueryDialog()
{
  QUERY::builderDialog = [](QUERY& query) {
    QueryDialog dialog(query);
    dialog.exec();
  };
  CommandRegistry::instance().add("_QUERY", [] { QUERY_(); });
}
