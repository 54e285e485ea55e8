#include "foundation/settings/gui/management_users_dialog.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/settings/access.h"
#include "foundation/settings/gui/access_dialogs.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/dialog_geometry.h"
#include "foundation/ui/gui/qt_convert.h"

using namespace dialog_controls;

namespace {

constexpr int kHelpTopic = 56;

} // namespace

ManagementUsersDialog::ManagementUsersDialog(ACCESS& access, const std::vector<std::string>& names,
                                             QWidget* parent)
    : QDialog(parent), m_access(access)
{
  setWindowTitle("User management");
  setFont(dialog_geometry::dialogFont("Ms Sans Serif", -8));
  auto* grid = new QGridLayout(this);
  m_list = new QListWidget(this);
  m_list->setObjectName(controlName(101));
  for (const std::string& name : names)
    m_list->addItem(toQt(name));
  if (m_list->count() > 0)
    m_list->setCurrentRow(0);
  grid->addWidget(m_list, 0, 0);

  auto* column = new QVBoxLayout;
  m_new = numberedButton("&New", 102, this);
  QPushButton* edit = numberedButton("&Edit", 103, this);
  QPushButton* remove = numberedButton("&Delete", 104, this);
  QPushButton* exit = numberedButton("E&xit", 111, this);
  for (QPushButton* b : {m_new, edit, remove, exit})
    column->addWidget(b);
  column->addWidget(helpButton(kHelpTopic, this));
  column->addStretch();
  grid->addLayout(column, 0, 1);

  connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    m_list->setCurrentItem(item);
    editUser();
  });
  connect(m_new, &QPushButton::clicked, this, &ManagementUsersDialog::newUser);
  connect(edit, &QPushButton::clicked, this, &ManagementUsersDialog::editUser);
  connect(remove, &QPushButton::clicked, this, &ManagementUsersDialog::deleteUser);
  connect(exit, &QPushButton::clicked, this, &QDialog::accept);
  updateEnabling();
}

std::vector<std::string> ManagementUsersDialog::names() const
{
  std::vector<std::string> out;
  for (int i = 0; i < m_list->count(); ++i)
    out.push_back(fromQt(m_list->item(i)->text()));
  return out;
}

std::string ManagementUsersDialog::currentName() const
{
  const QListWidgetItem* item = m_list->currentItem();
  return item ? fromQt(item->text()) : std::string();
}

void ManagementUsersDialog::newUser()
{
  std::string name;
  if (!runEditUser(m_access, name, true, this))
    return;
  m_list->addItem(toQt(name));
  m_list->sortItems();
  updateEnabling();
}

void ManagementUsersDialog::editUser()
{
  std::string name = currentName();
  runEditUser(m_access, name, false, this);
}

void ManagementUsersDialog::deleteUser()
{
  const std::string name = currentName();
  if (name.empty() || !m_access.DeleteUser(name))
    return;
  delete m_list->takeItem(m_list->currentRow());
  updateEnabling();
}

void ManagementUsersDialog::updateEnabling() { m_new->setEnabled(m_list->count() < m_access.nMaxUsers); }
