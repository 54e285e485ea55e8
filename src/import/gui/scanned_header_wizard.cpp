/*
 * Runs the header table import as a modal dialog over a HEADTABLE, which holds the state; the
 * widgets only show it and pass input on. install() registers the function that opens the dialog
 * and reports whether it was accepted. After each change of step or layout, TableBrowse() sets the
 * title, buttons and grid again from the table. In step 1 a heading click or Space toggles a
 * column start; after that it opens ScannedFieldsDialog, which hands one column's settings to
 * SetField().
 */
#include "import/gui/scanned_header_wizard.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "import/gui/scanned_grid_model.h"
#include "import/scanned_text.h"

namespace {

constexpr int kHelpTopic = 95;

} // namespace

// The table is held by reference and changed in place while the user works, so it must outlive the
// dialog.
ScannedHeaderWizard::ScannedHeaderWizard(HEADTABLE& table, QWidget* parent) : QDialog(parent), m_table(table)
{
  setObjectName("Import_Scanned_Header");
  m_format = createFormatChoice(this);
  m_automatic = new QCheckBox("Add new fields automatically", this);
  m_automatic->setObjectName("c102");
  m_fieldRow = new QSpinBox(this);
  m_fieldRow->setObjectName("c104");
  m_fieldRow->setRange(0, 999);
  m_model = new ScannedGridModel(this);
  m_browse = new QTableView(this);
  m_browse->setObjectName("c101");
  m_browse->setModel(m_model);
  // The filter sees key presses before the table view does, which lets Space be taken over.
  m_browse->installEventFilter(this);
  m_previous = wizardButton("&Previous", "c1001", this);
  m_next = wizardButton("&Next", "c1002", this);
  m_complete = wizardButton("&Complete", "c1003", this);
  auto* cancel = wizardButton("Cancel", "c1004", this);
  auto* help = wizardButton("&Help", "c998", this);
  auto* top = new QHBoxLayout;
  top->addWidget(m_format);
  top->addWidget(m_automatic);
  top->addWidget(new QLabel("Field names in row", this));
  top->addWidget(m_fieldRow);
  top->addStretch();
  layOutWizard(*this, top, *m_browse, help, {m_previous, m_next, m_complete, cancel});

  // The activated signal comes only from a choice by the user, so the setCurrentIndex() in
  // TableBrowse() does not lead back here.
  connect(m_format, &QComboBox::activated, this, [this](int index) {
    m_table.source.SetLayout(index + 1);
    TableBrowse();
  });
  connect(m_browse->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (m_table.nWizard == 1) {
      m_table.source.ToggleStart(section);
      m_model->refresh();
    } else {
      editColumn(section);
    }
  });
  connect(m_previous, &QPushButton::clicked, this, [this] {
    if (m_table.Previous())
      TableBrowse();
  });
  connect(m_next, &QPushButton::clicked, this, [this] {
    // The spin box has no connection of its own; its value reaches the table here, and must do so
    // before Next() runs.
    m_table.nFieldRow = m_fieldRow->value();
    if (m_table.Next())
      TableBrowse();
  });
  connect(m_complete, &QPushButton::clicked, this, &ScannedHeaderWizard::complete);
  // Cancel calls the base class reject() directly and so closes without the question that the
  // override asks.
  connect(cancel, &QPushButton::clicked, this, [this] {
    m_closing = true;
    QDialog::reject();
  });
  connect(help, &QPushButton::clicked, this, [] { ui().showHelpTopic(kHelpTopic); });
  // Comes after all controls exist, because it sets the state of nearly every one of them.
  TableBrowse();
  resize(900, 520);
}

void ScannedHeaderWizard::install()
{
  headtable::wizard() = [](HEADTABLE& table) {
    // The dialog lives on the stack for the length of exec(); what the user did remains in
    // `table`.
    ScannedHeaderWizard wizard(table, QApplication::activeWindow());
    return wizard.exec() == QDialog::Accepted;
  };
}

void ScannedHeaderWizard::TableBrowse()
{
  // The callbacks below capture `t`, which refers to the table itself and not to a local object,
  // so they stay valid after this function returns.
  HEADTABLE& t = m_table;
  setWindowTitle(toQt(t.title()));
  m_format->setEnabled(t.nWizard == 1);
  // Layouts count from 1 and the entries of the choice from 0: layout 3 selects entry 2, and
  // choosing entry 2 sets layout 3.
  m_format->setCurrentIndex(t.source.layout() - 1);
  m_fieldRow->setEnabled(t.nWizard == 1);
  m_previous->setEnabled(t.canPrevious());
  m_next->setEnabled(t.nWizard == 1);
  m_complete->setEnabled(t.canComplete());
  if (t.nWizard == 1) {
    showLines(*m_browse, *m_model, t.source);
    return;
  }
  // Step 1 puts the browse in a fixed-pitch font; this brings back the dialog's own font for the
  // later step.
  m_browse->setFont(font());
  ScannedGridView view;
  view.rows = [&t] { return static_cast<int>(t.source.rows().size()); };
  view.columns = [&t] { return t.source.columns(); };
  view.cell = [&t](int row, int column) { return t.source.cell(static_cast<size_t>(row), column); };
  view.header = [&t](int column) { return t.aColumns[static_cast<size_t>(column)].header; };
  m_model->show(view);
  m_browse->horizontalHeader()->setDefaultSectionSize(90);
  // Must follow show(), since the widths are measured from the cells of the new view.
  m_browse->resizeColumnsToContents();
}

void ScannedHeaderWizard::editColumn(int column)
{
  ScannedFieldsDialog dialog(m_table, column, this);
  if (dialog.exec() == QDialog::Accepted) {
    // The heading may have changed with the field name, and headings are only read again after a
    // refresh.
    m_model->refresh();
    m_browse->resizeColumnToContents(column);
  }
}

void ScannedHeaderWizard::complete()
{
  // The check box is read only here, so it can be changed in either step up to this moment.
  m_table.lAutomatic = m_automatic->isChecked();
  // Input is blocked while Complete() works on the table. The dialog is enabled again before the
  // result is looked at, so that after a failure it stays open and usable.
  setEnabled(false);
  const bool done = m_table.Complete();
  setEnabled(true);
  if (done) {
    m_closing = true;
    accept();
  }
}

// Esc and the window's close button end up here and ask first; answering no leaves the dialog open
// with its state intact.
void ScannedHeaderWizard::reject()
{
  if (m_closing || ui().yesNo("Abort import?"))
    QDialog::reject();
}

bool ScannedHeaderWizard::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == m_browse && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && m_browse->currentIndex().isValid()) {
    const QModelIndex current = m_browse->currentIndex();
    if (m_table.nWizard == 1) {
      m_table.source.ToggleStart(current.column());
      m_model->refresh();
      // The refresh has cleared the current cell. Without setting it again the next Space would
      // find no valid index and do nothing.
      m_browse->setCurrentIndex(current);
    } else {
      editColumn(current.column());
    }
    // Returning true keeps the table view from handling the same Space as well.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Edits one column of the second step. The controls start from the column's present settings, and
// nothing is written to the table until accept(). `column` must be a valid index into aColumns.
ScannedFieldsDialog::ScannedFieldsDialog(HEADTABLE& table, int column, QWidget* parent)
    : QDialog(parent), m_table(table), m_column(column), m_fields(table.headerFields())
{
  setObjectName("Import_Scanned_Fields");
  setWindowTitle("Select or enter field name");
  const HeadColumn& current = table.aColumns[static_cast<size_t>(column)];
  // A leading '*' in the heading marks the key column and is not part of the name: "*abc" gives a
  // key with the name "ABC", "abc" the same name without the key.
  const bool isKey = !current.header.empty() && current.header[0] == '*';
  const std::string name = QString::fromStdString(isKey ? current.header.substr(1) : current.header).toUpper().toStdString();
  m_list = new QListWidget(this);
  m_list->setObjectName("c101");
  for (const auto& [field, description] : m_fields) {
    // One item is added for each field in order, so a list row is also an index into m_fields;
    // fieldChosen() depends on that.
    m_list->addItem(toQt(description.empty() ? field : description));
    if (field == name)
      m_list->setCurrentRow(m_list->count() - 1);
  }
  m_name = new QLineEdit(toQt(name), this);
  m_name->setObjectName("c102");
  m_name->setMaxLength(10);
  m_key = new QCheckBox("Key field", this);
  m_key->setObjectName("c104");
  m_key->setChecked(isKey);
  // At most one column can be given the key mark here: the box is usable if this column already
  // has it, or if keyColumn() is negative because no column does.
  m_key->setEnabled(isKey || table.keyColumn() < 0);
  m_multiplier = new QLineEdit(QString::number(current.multiplier), this);
  m_multiplier->setObjectName("c105");
  m_multiplier->setValidator(new QDoubleValidator(-0.000001, 999999, 6, m_multiplier));
  m_multiplier->setToolTip("Min: -0.000001, Max: 999999");
  m_multiplier->setEnabled(!isKey);
  m_date = new QComboBox(this);
  m_date->setObjectName("c106");
  for (const char* layout : headtable::kDateLayouts)
    m_date->addItem(layout);
  if (!table.cDateFormat.empty())
    m_date->setCurrentText(toQt(table.cDateFormat));
  m_date->setEnabled(name == "DATE");
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  auto* form = new QFormLayout;
  form->addRow("Field name", m_name);
  form->addRow("", m_key);
  form->addRow("Multiply with...", m_multiplier);
  form->addRow("Date format", m_date);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* right = new QVBoxLayout;
  right->addLayout(form);
  right->addStretch();
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addLayout(right);
  // Connected after the preselection above, which therefore does not trigger fieldChosen().
  connect(m_list, &QListWidget::currentRowChanged, this, &ScannedFieldsDialog::fieldChosen);
  connect(m_name, &QLineEdit::textEdited, this, &ScannedFieldsDialog::nameEdited);
  // A key column takes no multiplier, so the field follows the check box from here on as it did at
  // the start.
  connect(m_key, &QCheckBox::toggled, m_multiplier, &QWidget::setDisabled);
  connect(ok, &QPushButton::clicked, this, &ScannedFieldsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(560, 360);
}

void ScannedFieldsDialog::fieldChosen(int row)
{
  // The row is -1 when the list has no current item.
  if (row < 0 || row >= static_cast<int>(m_fields.size()))
    return;
  m_name->setText(toQt(m_fields[static_cast<size_t>(row)].first));
  // setText() does not emit textEdited, so nameEdited() does not run and the date choice has to be
  // switched here too.
  m_date->setEnabled(m_fields[static_cast<size_t>(row)].first == "DATE");
}

void ScannedFieldsDialog::nameEdited()
{
  m_name->setText(m_name->text().toUpper());
  const std::string name = fromQt(m_name->text());
  const bool listed = std::any_of(m_fields.begin(), m_fields.end(), [&](const auto& f) { return f.first == name; });
  // A name outside the field list cannot be the key. Clearing the mark also enables the multiplier
  // again through the toggled signal.
  if (!listed)
    m_key->setChecked(false);
  m_date->setEnabled(name == "DATE");
}

void ScannedFieldsDialog::accept()
{
  // An empty or zero multiplier would wipe the values: it means no multiplication.
  const double multiplier = m_multiplier->text().toDouble() == 0 ? 1 : m_multiplier->text().toDouble();
  const std::string refusal =
      m_table.SetField(m_column, fromQt(m_name->text()), m_key->isChecked(), multiplier, fromQt(m_date->currentText()));
  // SetField() answers with the reason for a refusal, or with an empty text when it took the
  // values. After a refusal the dialog stays open with the entries as typed.
  if (!refusal.empty()) {
    ui().alert(refusal);
    return;
  }
  QDialog::accept();
}
