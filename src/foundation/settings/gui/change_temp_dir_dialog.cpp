/*
 * Lets the user type or pick one folder and returns the trimmed text through folder(). Save goes
 * straight to accept(), so judging the folder is left to the caller, which reads it after exec().
 */
#include "foundation/settings/gui/change_temp_dir_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/dialog_geometry.h"

using namespace dialog_controls;

ChangeTempDirDialog::ChangeTempDirDialog(const std::string& folder, QWidget* parent) : QDialog(parent)
{
  setWindowTitle("Change directory for storing temporary files");
  setFont(dialog_geometry::dialogFont("Ms Sans Serif", -8));
  auto* grid = new QGridLayout(this);
  m_folder = paddedEntry(104, folder, kFolderWidth, this);
  auto* caption = new QLabel("Directory for temporary files", this);
  caption->setBuddy(m_folder);
  grid->addWidget(caption, 0, 0, 1, 2);
  grid->addWidget(m_folder, 1, 0);
  grid->addWidget(folderButton(110, m_folder, this), 1, 1);
  // The minimum width goes to the entry's column alone; the caption spans both columns and the
  // button keeps its natural size.
  grid->setColumnMinimumWidth(0, dialog_geometry::px(300));

  const ButtonRow buttons = buttonRow(this, "&Save", true);
  grid->addLayout(buttons.layout, 2, 0, 1, 2);
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
}

std::string ChangeTempDirDialog::folder() const { return trimmedText(m_folder); }
