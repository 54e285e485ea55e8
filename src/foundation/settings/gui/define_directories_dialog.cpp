/*
 * Shows five installation folders for editing and closes on Save only when the access object finds
 * the whole set valid. The starting values are kept in m_start; folders() lays the typed texts
 * over a copy of them, both for the check in save() and for the caller afterwards. Two further
 * folders travel along without an entry.
 */
#include "foundation/settings/gui/define_directories_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/dialog_geometry.h"

using namespace dialog_controls;

namespace {

constexpr int kHelpTopic = 73;

} // namespace

DefineDirectoriesDialog::DefineDirectoriesDialog(ACCESS& access, bool reload, QWidget* parent)
    : QDialog(parent), m_access(access), m_start(access.DirDialogValues())
{
  setWindowTitle("Define directories");
  setFont(dialog_geometry::dialogFont("Ms Sans Serif", -8));
  auto* grid = new QGridLayout(this);
  m_local = addFolderRow(0, "Local database directory", 104, 110, m_start.local, true);
  // The last argument switches only the pick button of a row; the entry beside it can still be
  // typed in.
  m_remote = addFolderRow(1, "Remote database directory", 105, 111, m_start.remote, access.lIsNetwork);
  m_species = addFolderRow(2, "Species lists directory", 106, 112, m_start.species, !reload);
  m_popup = addFolderRow(3, "Popup lists and dictionaries directory", 108, 113, m_start.popup, !reload);
  m_user = addFolderRow(4, "User table directory", 116, 117, m_start.user, !reload);
  grid->setColumnMinimumWidth(1, dialog_geometry::px(300));

  const ButtonRow buttons = buttonRow(this, "&Save", true, kHelpTopic);
  grid->addLayout(buttons.layout, 5, 0, 1, 3);
  connect(buttons.ok, &QPushButton::clicked, this, &DefineDirectoriesDialog::save);
}

QLineEdit* DefineDirectoriesDialog::addFolderRow(int row, const QString& label, int edit, int button,
                                                 const std::string& value, bool buttonEnabled)
{
  // The cast is unchecked, so the constructor must install the grid before it adds the first row.
  auto* grid = static_cast<QGridLayout*>(layout());
  QLineEdit* entry = paddedEntry(edit, value, kFolderWidth, this);
  auto* caption = new QLabel(label, this);
  caption->setBuddy(entry);
  QToolButton* pick = folderButton(button, entry, this);
  pick->setEnabled(buttonEnabled);
  grid->addWidget(caption, row, 0);
  grid->addWidget(entry, row, 1);
  grid->addWidget(pick, row, 2);
  return entry;
}

ACCESS::Folders DefineDirectoriesDialog::folders() const
{
  // Starting from the copy is what carries the map and identification folders through unchanged.
  ACCESS::Folders f = m_start;
  f.local = trimmedText(m_local);
  f.remote = trimmedText(m_remote);
  f.species = trimmedText(m_species);
  f.popup = trimmedText(m_popup);
  f.user = trimmedText(m_user);
  return f;
}

void DefineDirectoriesDialog::save()
{
  const ACCESS::Folders f = folders();
  // The order in which the folders are checked; the map and identification
  // folders have no field of their own.
  QLineEdit* const fields[] = {m_local, m_remote, m_species, m_popup, nullptr, nullptr, m_user};
  // The result is 0 when all are valid, otherwise the 1-based place of the failing folder, so this
  // list and `fields` must keep the same order. A result of 3 gives fields[2], the species entry;
  // 5 or 6 gives a null pointer, and the dialog stays open without moving the focus.
  const int failed = m_access.ValidAllDir({f.local, f.remote, f.species, f.popup, f.map, f.ident, f.user});
  if (failed == 0) {
    accept();
    return;
  }
  if (QLineEdit* field = fields[failed - 1])
    field->setFocus();
}
