#include "species/gui/qt_flora_dialogs.h"

#include "species/gui/export_species_list_dialog.h"
#include "species/gui/import_species_list_dialog.h"
#include "species/gui/new_species_list_dialog.h"
#include "species/gui/rename_species_list_dialog.h"
#include "species/gui/species_list_pick_dialog.h"
#include "species/gui/synchronise_dialog.h"

bool QtFloraDialogs::createList(const NameAction& create)
{
  NewSpeciesListDialog dialog(create, m_parent);
  return dialog.exec() == QDialog::Accepted;
}

bool QtFloraDialogs::pickList(const std::string& name, const std::vector<std::string>& lists,
                              const NameAction& action, int helpTopic)
{
  SpeciesListPickDialog dialog(name, lists, action, helpTopic, m_parent);
  return dialog.exec() == QDialog::Accepted;
}

bool QtFloraDialogs::renameList(const std::vector<std::string>& lists, const RenameAction& rename)
{
  RenameSpeciesListDialog dialog(lists, rename, m_parent);
  return dialog.exec() == QDialog::Accepted;
}

bool QtFloraDialogs::synchronise(const std::vector<std::string>& lists, SyncChoice& choice)
{
  SynchroniseDialog dialog(lists, choice.lowest, m_parent);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  choice = dialog.choice();
  return true;
}

bool QtFloraDialogs::importList(const std::string& title, const std::vector<std::string>& fields,
                                const ImportAction& run)
{
  ImportSpeciesListDialog dialog(title, fields, run, m_parent);
  dialog.exec();
  return dialog.ran();
}

bool QtFloraDialogs::exportLayout(int& layout)
{
  ExportSpeciesListDialog dialog(layout, m_parent);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  layout = dialog.layout();
  return true;
}
