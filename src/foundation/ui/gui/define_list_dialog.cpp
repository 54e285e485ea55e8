/*
 * Lets the user build a list of texts or numbers by adding entries and removing rows. The list
 * widget is the only store: the constructor fills it, add() and remove() change it directly, and
 * items() reads it back in row order. Cancel does not undo the changes in the widget, so the
 * caller has to look at the dialog's result before it uses items().
 */
#include "foundation/ui/gui/define_list_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "foundation/ui/gui/dialog_geometry.h"
#include "foundation/ui/gui/control_button.h"
#include "foundation/ui/gui/picture_entry.h"
#include "foundation/ui/help_topics.h"

namespace {

constexpr int kHelpTopic = 91;
constexpr int kBlankEntryLength = 30;

} // namespace

DefineListDialog::DefineListDialog(const QStringList& items, const std::string& picture, bool numeric,
                                   QWidget* parent)
    : QDialog(parent), m_numeric(numeric)
{
  setWindowTitle("Create list of items");
  setFont(dialog_geometry::dialogFont("Ms Sans Serif", -8));
  auto* grid = new QGridLayout(this);

  grid->addWidget(new QLabel("Item", this), 0, 0);
  m_entry = new QLineEdit(this);
  m_entry->setObjectName("c101");
  applyPicture(m_entry, picture, numeric);
  // clearEntry() cuts its blanks to the field's maximum length, so it comes after the field has
  // been set up.
  clearEntry();
  grid->addWidget(m_entry, 1, 0);

  QPushButton* add = controlButton("&Add >>", "c102", this);
  m_remove = controlButton("&Remove <<", "c103", this);
  m_remove->setEnabled(!items.isEmpty());
  grid->addWidget(add, 2, 0);
  grid->addWidget(m_remove, 3, 0);

  m_list = new QListWidget(this);
  m_list->setObjectName("c104");
  m_list->addItems(items);
  // The list spans rows 0 to 4 beside the entry and its buttons; the button row takes row 5 below
  // both columns.
  grid->addWidget(m_list, 0, 1, 5, 1);

  QPushButton* ok = controlButton("&OK", "c1", this);
  QPushButton* cancel = controlButton("&Cancel", "c2", this);
  QPushButton* help = controlButton("&Help", "c998", this);
  auto* row = new QHBoxLayout;
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(help);
  grid->addLayout(row, 5, 0, 1, 2);

  connect(add, &QPushButton::clicked, this, &DefineListDialog::add);
  connect(m_remove, &QPushButton::clicked, this, &DefineListDialog::remove);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { MYHELPTOPIC(kHelpTopic); });
}

QStringList DefineListDialog::items() const
{
  QStringList out;
  for (int i = 0; i < m_list->count(); ++i)
    out << m_list->item(i)->text();
  return out;
}

void DefineListDialog::add()
{
  const QString value = m_entry->text();
  const bool empty = m_numeric ? value.trimmed().isEmpty() || value.trimmed().toDouble() == 0 : value.trimmed().isEmpty();
  // Numbers are stored trimmed, texts with the blanks around them. An item that is already in the
  // list is added again.
  if (!empty)
    m_list->addItem(m_numeric ? value.trimmed() : value);
  m_entry->setFocus();
  clearEntry();
}

void DefineListDialog::remove()
{
  // takeItem() hands the item over to the caller, so it must be deleted here. With no current row
  // it returns null, and deleting null does nothing.
  delete m_list->takeItem(m_list->currentRow());
}

void DefineListDialog::clearEntry()
{
  // With a maximum length of 10 a text entry gets 10 blanks, with a longer one 30.
  m_entry->setText(m_numeric ? "0" : QString(kBlankEntryLength, ' ').left(m_entry->maxLength()));
  // The blanks may fill the field completely; being selected, they are replaced by the first key
  // typed.
  m_entry->selectAll();
}
