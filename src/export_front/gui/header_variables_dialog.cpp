/*
 * Lets the user turn header fields into numerical or nominal variables and hands back one
 * definition per field. The label list, m_fields and m_definitions run in parallel, so one row
 * number serves all three. The buttons, the double click and the Insert key change a definition
 * through define(), which has updateRow() refresh the check mark and the OK button. tryAccept()
 * alone marks the result as valid; until then result() is empty.
 */
#include "export_front/gui/header_variables_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "export_front/gui/nominal_variable_dialog.h"
#include "export_front/gui/numerical_variable_dialog.h"
#include "foundation/ui/gui/bitmap_icon.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"

namespace {

constexpr int kHelpTopic = 100;

// Falls back to the standard apply and cancel icons of the style when the bitmap cannot be loaded,
// so that a row still shows its state.
QIcon checkIcon(bool defined)
{
  QIcon icon = bitmapIcon(defined ? "CHECKED" : "UNCHECKED");
  if (icon.isNull())
    icon = QApplication::style()->standardIcon(defined ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton);
  return icon;
}

} // namespace

// m_definitions starts with one default entry per field and keeps that size. Rows are used as
// indexes without further checks in several methods, so neither vector may grow or shrink later.
HeaderVariablesDialog::HeaderVariablesDialog(const std::vector<HeaderVariableField>& fields, QWidget* parent)
    : QDialog(parent), m_fields(fields), m_definitions(fields.size())
{
  setWindowTitle("Define variables");
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  m_labels = new QListWidget(this);
  m_labels->setObjectName(dialog_controls::controlName(101));
  for (const HeaderVariableField& f : m_fields)
    m_labels->addItem(toQt(f.label));
  m_values = new QListWidget(this);
  m_values->setObjectName(dialog_controls::controlName(102));
  lists->addWidget(m_labels, 1);
  lists->addWidget(m_values, 1);
  layout->addLayout(lists, 1);
  auto* define = new QHBoxLayout;
  QPushButton* numerical = dialog_controls::numberedButton("Define as n&umerical variable", 103, this);
  QPushButton* nominal = dialog_controls::numberedButton("Define as n&ominal variable", 104, this);
  define->addWidget(numerical);
  define->addWidget(nominal);
  layout->addLayout(define);
  const dialog_controls::ButtonRow buttons = dialog_controls::buttonRow(this, "&OK", true, kHelpTopic);
  m_ok = buttons.ok;
  layout->addLayout(buttons.layout);
  // Needs m_ok and all labels in place, as updateRow() touches both. It gives the rows their first
  // icons and sets the state of OK.
  for (int row = 0; row < m_labels->count(); ++row)
    updateRow(row);
  connect(m_labels, &QListWidget::currentRowChanged, this, [this] { showValues(); });
  connect(m_labels, &QListWidget::itemDoubleClicked, this, [this] { clear(m_labels->currentRow()); });
  connect(numerical, &QPushButton::clicked, this, [this] { defineSelected(HeaderVariable::Kind::Numerical); });
  connect(nominal, &QPushButton::clicked, this, [this] { defineSelected(HeaderVariable::Kind::Nominal); });
  connect(m_ok, &QPushButton::clicked, this, &HeaderVariablesDialog::tryAccept);
  // Selecting the first row after the connections are made lets the signal fill the value list at
  // once.
  if (m_labels->count() > 0)
    m_labels->setCurrentRow(0);
}

// Fields that the user left alone are included too, as entries whose defined() is false, so
// positions still match the fields passed in.
std::optional<std::vector<HeaderVariable>> HeaderVariablesDialog::result() const
{
  if (!m_accepted)
    return std::nullopt;
  return m_definitions;
}

// A row out of range is ignored. This covers clear() being called with -1 when no row is current.
void HeaderVariablesDialog::define(int row, HeaderVariable definition)
{
  if (row < 0 || static_cast<size_t>(row) >= m_definitions.size())
    return;
  m_definitions[static_cast<size_t>(row)] = std::move(definition);
  updateRow(row);
}

void HeaderVariablesDialog::clear(int row) { define(row, HeaderVariable{}); }

// When NODOUBLE returns false the dialog stays open with all definitions kept, so the user can
// change them and try again.
void HeaderVariablesDialog::tryAccept()
{
  if (!NODOUBLE(m_definitions))
    return;
  m_accepted = true;
  accept();
}

// Insert clears the definition of the current row, if it has one, and moves down, so repeated
// presses work through the list. On the last row the selection stays. With no current row, -1 + 1
// selects row 0. The key is not passed on to QDialog.
void HeaderVariablesDialog::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Insert) {
    const int row = m_labels->currentRow();
    if (row >= 0 && m_definitions[static_cast<size_t>(row)].defined())
      clear(row);
    if (row + 1 < m_labels->count())
      m_labels->setCurrentRow(row + 1);
    return;
  }
  QDialog::keyPressEvent(event);
}

void HeaderVariablesDialog::showValues()
{
  m_values->clear();
  const int row = m_labels->currentRow();
  if (row >= 0)
    for (const std::string& v : m_fields[static_cast<size_t>(row)].values)
      m_values->addItem(toQt(v));
}

// A nominal variable is built from the values found in the field, so a field without values is
// refused with a message; a numerical one may be defined without them. Leaving either dialog by
// Cancel keeps the earlier definition.
void HeaderVariablesDialog::defineSelected(HeaderVariable::Kind kind)
{
  const int row = m_labels->currentRow();
  if (row < 0)
    return;
  const HeaderVariableField& field = m_fields[static_cast<size_t>(row)];
  if (kind == HeaderVariable::Kind::Numerical) {
    NumericalVariableDialog dialog(field, this);
    if (dialog.exec() == QDialog::Accepted)
      define(row, dialog.variable());
    return;
  }
  if (field.values.empty()) {
    ui().alert("No data found");
    return;
  }
  NominalVariableDialog dialog(field, this);
  if (dialog.exec() == QDialog::Accepted)
    define(row, dialog.variable());
}

void HeaderVariablesDialog::updateRow(int row)
{
  m_labels->item(row)->setIcon(checkIcon(m_definitions[static_cast<size_t>(row)].defined()));
  // Looks through all definitions, not just this row: after one is cleared, OK must stay enabled
  // as long as another is still defined.
  m_ok->setEnabled(std::any_of(m_definitions.begin(), m_definitions.end(),
                               [](const HeaderVariable& d) { return d.defined(); }));
}

std::optional<std::vector<HeaderVariable>> runHeaderVariables(const std::vector<HeaderVariableField>& fields)
{
  HeaderVariablesDialog dialog(fields, QApplication::activeWindow());
  // The return value of exec() is not needed, because result() is empty unless tryAccept()
  // succeeded.
  dialog.exec();
  return dialog.result();
}
