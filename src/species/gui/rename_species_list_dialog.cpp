#include "species/gui/rename_species_list_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/gui/qt_convert.h"
#include "species/gui/list_dialog_parts.h"

RenameSpeciesListDialog::RenameSpeciesListDialog(const std::vector<std::string>& lists,
                                                 FloraDialogs::RenameAction rename, QWidget* parent)
    : QDialog(parent), m_rename(std::move(rename))
{
  setObjectName("Rename_Species_List");
  setWindowTitle("Rename species list");
  auto* layout = new QVBoxLayout(this);
  m_lists = addListBox(*this, *layout, lists);
  layout->addWidget(new QLabel("New name:", this));
  m_newName = new QLineEdit(this);
  m_newName->setObjectName("c102");
  m_newName->setMaxLength(255);
  layout->addWidget(m_newName);
  connect(addListDialogButtons(*this, *layout, "&Rename", 0), &QPushButton::clicked, this,
          &RenameSpeciesListDialog::onRename);
}

void RenameSpeciesListDialog::onRename()
{
  const QListWidgetItem* item = m_lists->currentItem();
  if (item && m_rename(fromQt(item->text()), fromQt(m_newName->text())))
    accept();
}
