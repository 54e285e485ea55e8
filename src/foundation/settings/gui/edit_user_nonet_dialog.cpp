/*
 * Edits a copy of a user record: name, permission level, embargo right and databases. The level
 * drives the rest, since a click on a radio button goes through chooseLevel(), which clears what
 * the new level rules out and then lets updateEnabling() set which controls can be used. Save
 * checks the name of a new user, and the caller collects the result with user() and stores it.
 */
#include "foundation/settings/gui/edit_user_nonet_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/dialog_geometry.h"
#include "platform/codepage/codepage.h"

using namespace dialog_controls;

namespace {

constexpr int kHelpTopic = 72;
// A new user's name takes up to this many characters, an existing user's the
// table's width.
constexpr int kNewNameWidth = 20;
constexpr int kNameWidth = 40;
constexpr int kDatabaseWidth = 40;

struct LevelRadio
{
  int control;
  int level;
  const char* text;
};

// The level doubles as the button id, so checkedId() can be read as a level. Level 0 has no
// button; a user at that level starts with none checked.
const LevelRadio kLevelRadios[] = {
    {107, 1, "Edit and export permission for all databases"},
    {108, 2, "Edit permission for some, export permission for all databases"},
    {109, 3, "No edit permission, export permission for all databases"},
    {111, 4, "No edit permission, no export permission"},
};

} // namespace

EditUserNonetDialog::EditUserNonetDialog(ACCESS& access, const ACCESS::UserRecord& user, bool isNew,
                                         QWidget* parent)
    : QDialog(parent), m_access(access), m_user(user), m_isNew(isNew)
{
  setWindowTitle(isNew ? "New user" : "Edit user");
  setFont(dialog_geometry::dialogFont("Ms Sans Serif", -8));
  auto* grid = new QGridLayout(this);

  m_name = paddedEntry(101, user.name, isNew ? kNewNameWidth : kNameWidth, this);
  m_name->setEnabled(isNew);
  auto* nameCaption = new QLabel("User name", this);
  nameCaption->setBuddy(m_name);
  grid->addWidget(nameCaption, 0, 0);
  grid->addWidget(m_name, 0, 1);

  auto* box = new QGroupBox("Permissions", this);
  auto* radios = new QVBoxLayout(box);
  m_levels = new QButtonGroup(this);
  // Compared in lower case, so "Manager" matches as well. With the radio buttons locked, this
  // user's level cannot be changed here.
  const bool manager = codepage::lower(user.name) == "manager";
  for (const LevelRadio& r : kLevelRadios) {
    auto* radio = new QRadioButton(r.text, box);
    radio->setObjectName(controlName(r.control));
    radio->setChecked(user.level == r.level);
    radio->setEnabled(!manager);
    m_levels->addButton(radio, r.level);
    radios->addWidget(radio);
  }
  grid->addWidget(box, 1, 0, 1, 2);

  m_embargo = new QCheckBox("Allow selection of embargo data", this);
  m_embargo->setObjectName(controlName(104));
  m_embargo->setChecked(user.embargo);
  grid->addWidget(m_embargo, 2, 0, 1, 2);

  m_database = paddedEntry(103, user.database, kDatabaseWidth, this);
  auto* databaseCaption = new QLabel("Database(s)", this);
  databaseCaption->setBuddy(m_database);
  grid->addWidget(databaseCaption, 3, 0);
  grid->addWidget(m_database, 3, 1);

  const ButtonRow buttons = buttonRow(this, "&Save", true, kHelpTopic);
  grid->addLayout(buttons.layout, 4, 0, 1, 2);

  connect(m_levels, &QButtonGroup::idClicked, this, &EditUserNonetDialog::chooseLevel);
  connect(buttons.ok, &QPushButton::clicked, this, &EditUserNonetDialog::save);
  // Needed once by hand, because checking a radio button from code does not emit idClicked.
  updateEnabling();
}

ACCESS::UserRecord EditUserNonetDialog::user() const
{
  // Starting from the original record keeps the fields that have no control here, such as
  // hasEmbargoField.
  ACCESS::UserRecord u = m_user;
  // checkedId() is -1 when no button is checked; the record then keeps its level, so 0 stays 0.
  if (m_levels->checkedId() > 0)
    u.level = m_levels->checkedId();
  u.name = trimmedText(m_name);
  u.database = trimmedText(m_database);
  u.embargo = m_embargo->isChecked();
  return u;
}

void EditUserNonetDialog::chooseLevel(int level)
{
  // The text is really removed, not just disabled: going from level 2 to 1 and back leaves the
  // database entry empty. Level 3 disables the entry but keeps its text.
  if (level == 1)
    m_database->clear();
  if (level == 4)
    m_embargo->setChecked(false);
  updateEnabling();
}

void EditUserNonetDialog::updateEnabling()
{
  // Falls back to the record's level when nothing is checked. At level 0 the embargo box is usable
  // if the field exists, and the database entry is not; at level 2 both are, at level 4 neither.
  const int level = m_levels->checkedId() > 0 ? m_levels->checkedId() : m_user.level;
  m_embargo->setEnabled(m_user.hasEmbargoField && level < 4);
  m_database->setEnabled(level == 2);
}

void EditUserNonetDialog::save()
{
  // Only a new name needs the check, as the entry is disabled for an existing user.
  if (m_isNew && !m_access.ValidUser(trimmedText(m_name))) {
    m_name->setFocus();
    return;
  }
  accept();
}
