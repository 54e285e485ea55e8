#include "releves/gui/query_item_dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "foundation/ui/get_file.h"
#include "foundation/ui/gui/bitmap_icon.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/picture_entry.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

using dialog_controls::buttonRow;
using dialog_controls::controlName;
using dialog_controls::numberedButton;

namespace {

bool numeric(const QueryField& f) { return f.type == 'N' || f.type == 'F' || f.type == 'I' || f.type == 'B'; }

QLineEdit* entryFor(const QueryField& f, int number, QWidget* parent)
{
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(controlName(number));
  applyPicture(edit, f.picture, numeric(f));
  if (f.length > 0 && edit->maxLength() > f.length && f.type == 'C')
    edit->setMaxLength(f.length);
  edit->setText(numeric(f) ? "0" : "");
  return edit;
}

} // namespace

QueryRangeDialog::QueryRangeDialog(const QueryField& field, QWidget* parent) : QDialog(parent)
{
  setObjectName("Range_of_items");
  setWindowTitle("Define range for: " + toQt(field.caption));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_lower = entryFor(field, 101, this);
  m_upper = entryFor(field, 102, this);
  form->addRow("Lower limit", m_lower);
  form->addRow("Upper limit", m_upper);
  layout->addLayout(form);
  auto buttons = buttonRow(this, "OK", true, 0);
  connect(buttons.ok, &QPushButton::clicked, this, [this, field] {
    // Each limit passes the field's validation as the editor's entry does.
    for (QLineEdit* edit : {m_lower, m_upper}) {
      std::string value = fromQt(edit->text());
      if (!QUERY::ValidateValue(field, value)) {
        edit->setFocus();
        return;
      }
      edit->setText(toQt(value));
    }
    accept();
  });
  layout->addLayout(buttons.layout);
}

std::vector<std::string> QueryRangeDialog::range() const
{
  const std::string upper = fromQt(m_upper->text());
  if (xbase_text::trim(upper).empty())
    return {};
  return {fromQt(m_lower->text()), upper};
}

QueryListDialog::QueryListDialog(const QueryField& field, QWidget* parent) : QDialog(parent), m_field(field)
{
  setObjectName("List_of_items");
  setWindowTitle("Create list for: " + toQt(field.caption));
  auto* grid = new QGridLayout(this);
  m_entry = entryFor(field, 101, this);
  m_entry->setText("");
  auto* entryRow = new QHBoxLayout;
  entryRow->addWidget(m_entry);
  if (field.popupList != 0 && !field.remarks) {
    auto* popup = new QToolButton(this);
    popup->setObjectName(controlName(105));
    popup->setIcon(bitmapIcon("DocSmal"));
    popup->setToolTip("Popup list");
    connect(popup, &QToolButton::clicked, this, &QueryListDialog::pick);
    entryRow->addWidget(popup);
  }
  grid->addLayout(entryRow, 0, 0);
  if (field.type == 'C') {
    m_exact = new QCheckBox("Exact match", this);
    m_exact->setObjectName(controlName(106));
    grid->addWidget(m_exact, 1, 0);
  }
  auto* add = numberedButton("&Add >>", 102, this);
  auto* remove = numberedButton("&Remove <<", 103, this);
  auto* load = numberedButton("&Load", 107, this);
  load->setToolTip("Load list from file");
  connect(add, &QPushButton::clicked, this, &QueryListDialog::add);
  connect(remove, &QPushButton::clicked, this, &QueryListDialog::remove);
  connect(load, &QPushButton::clicked, this, &QueryListDialog::load);
  connect(m_entry, &QLineEdit::returnPressed, this, &QueryListDialog::add);
  auto* middle = new QVBoxLayout;
  middle->addWidget(add);
  middle->addWidget(remove);
  middle->addWidget(load);
  middle->addStretch();
  grid->addLayout(middle, 0, 1, 3, 1);
  m_list = new QListWidget(this);
  m_list->setObjectName(controlName(104));
  grid->addWidget(m_list, 0, 2, 3, 1);
  auto buttons = buttonRow(this, "OK", true, 91);
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
  // Enter adds the value; only the button ends the dialog.
  buttons.ok->setAutoDefault(false);
  buttons.ok->setDefault(false);
  grid->addLayout(buttons.layout, 3, 0, 1, 3);
}

void QueryListDialog::add()
{
  std::string value = fromQt(m_entry->text());
  // The value passes the field's validation as the editor's entry does.
  if (!QUERY::ValidateValue(m_field, value)) {
    m_entry->setFocus();
    return;
  }
  const bool exact = m_exact && m_exact->isChecked();
  if (exact)
    value = xbase_text::padRight(value, m_field.length);
  else
    value = xbase_text::trimRight(value);
  if (xbase_text::trim(value).empty() && !ui().yesNo("Use empty argument as criterium ?"))
    return;
  if (m_list->findItems(toQt(value), Qt::MatchExactly).isEmpty())
    m_list->addItem(toQt(value));
  m_entry->clear();
  m_entry->setFocus();
}

void QueryListDialog::remove() { delete m_list->currentItem(); }

void QueryListDialog::load()
{
  const std::string file = paths::fromDos(GETFILE("All files (*.*) |*.*|", "Select a file"));
  if (file.empty())
    return;
  std::vector<std::string> values;
  for (int i = 0; i < m_list->count(); ++i)
    values.push_back(fromQt(m_list->item(i)->text()));
  const size_t before = values.size();
  QUERY::LoadFile(file, values);
  for (size_t i = before; i < values.size(); ++i)
    m_list->addItem(toQt(values[i]));
}

void QueryListDialog::pick()
{
  if (const std::optional<std::string> chosen = BUTTONCLICK(m_field.popupList, fromQt(m_entry->text())))
    m_entry->setText(toQt(*chosen));
}

std::vector<std::string> QueryListDialog::values() const
{
  std::vector<std::string> out;
  for (int i = 0; i < m_list->count(); ++i)
    out.push_back(codepage::ansiToOem(fromQt(m_list->item(i)->text())));
  return out;
}
