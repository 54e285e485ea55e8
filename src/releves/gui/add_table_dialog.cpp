/*
 * Asks for the set-up of a new table and hands it back as a TableSetup. install() puts a function
 * into TableEntryDialogs::setup that builds the dialog from the present set-up, runs it and copies
 * the choices back after Create. The constructor fills the controls, create() keeps the dialog
 * open while the number fails its range test, and setup() reads the controls.
 */
#include "releves/gui/add_table_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/settings/global.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"

namespace {

constexpr int kHelpSetup = 16;
constexpr int kMostReleves = 99;

std::string textOf(const CoverScaleValue& value)
{
  return std::holds_alternative<std::string>(value) ? xbase_text::trim(std::get<std::string>(value)) : std::string();
}

} // namespace

AddTableDialog::AddTableDialog(const TableSetup& setup, bool previous, QWidget* parent) : QDialog(parent)
{
  setObjectName("Add_Table_Dialog");
  setWindowTitle("Add table");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_releves = new QSpinBox(this);
  m_releves->setObjectName(dialog_controls::controlName(101));
  m_releves->setRange(0, kMostReleves);
  m_releves->setValue(setup.releves);
  form->addRow("Number of releves in table", m_releves);
  m_scale = new QComboBox(this);
  m_scale->setObjectName(dialog_controls::controlName(102));
  const GLOBAL* g = OGLOBAL();
  // Without global settings an empty list takes the place of the scales and the box stays empty. A
  // row needs two items: row[0] is the code kept as item data, row[1] the text shown.
  for (const CoverScaleRow& row : g ? g->aCoverScales : CoverScaleList{})
    if (row.size() > 1)
      m_scale->addItem(toQt(textOf(row[1])), toQt(textOf(row[0])));
  // findData gives -1 for a code that is not in the box; std::max turns that into 0, the first
  // scale.
  m_scale->setCurrentIndex(std::max(0, m_scale->findData(toQt(setup.scaleCode))));
  form->addRow("Cover scale", m_scale);
  layout->addLayout(form);
  // Without a previous table the box starts unchecked and disabled, whatever the set-up asks.
  m_copy = dialog_controls::numberedCheckBox("Copy species list from previous table", 103, setup.copyPrevious && previous, this);
  m_copy->setEnabled(previous);
  layout->addWidget(m_copy);
  const dialog_controls::ButtonRow buttons = dialog_controls::buttonRow(this, "&Create", true, kHelpSetup);
  layout->addLayout(buttons.layout);
  connect(buttons.ok, &QPushButton::clicked, this, [this] { create(); });
}

TableSetup AddTableDialog::setup() const
{
  return {m_releves->value(), fromQt(m_scale->currentData().toString()), m_copy->isEnabled() && m_copy->isChecked()};
}

// The number must pass the range test before the table is made.
void AddTableDialog::create()
{
  if (OUTOFRANGE(m_releves->value())) {
    m_releves->setFocus();
    return;
  }
  accept();
}

void AddTableDialog::install()
{
  TableEntryDialogs::setup = [](TableEntry& entry, TableSetup& setup) {
    AddTableDialog dialog(setup, entry.previousExists(), QApplication::activeWindow());
    // On Cancel the caller's set-up stays as it was.
    if (dialog.exec() != QDialog::Accepted)
      return false;
    setup = dialog.setup();
    return true;
  };
}
