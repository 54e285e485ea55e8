#include "species/gui/species_list_pick_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/gui/qt_convert.h"
#include "species/gui/list_dialog_parts.h"

namespace {

struct Captions
{
  const char* dialog;
  const char* title;
  const char* action;
};

const Captions kCaptions[] = {
    {"Delete_Species_List", "Delete species list", "&Delete"},
    {"REINDEX_Species_List", "Re-index species list", "&Re-index"},
    {"decrypt_species_list", "Decrypt species list", "&Decrypt"},
    {"encrypt_species_list", "Encrypt species list", "&Encrypt"},
};

const Captions& captionsOf(const std::string& dialog)
{
  for (const Captions& c : kCaptions)
    if (dialog == c.dialog)
      return c;
  return kCaptions[0];
}

} // namespace

SpeciesListPickDialog::SpeciesListPickDialog(const std::string& dialog, const std::vector<std::string>& lists,
                                             FloraDialogs::NameAction action, int helpTopic, QWidget* parent)
    : QDialog(parent), m_action(std::move(action))
{
  const Captions& captions = captionsOf(dialog);
  setObjectName(QString::fromStdString(dialog));
  setWindowTitle(captions.title);
  auto* layout = new QVBoxLayout(this);
  m_lists = addListBox(*this, *layout, lists);
  connect(addListDialogButtons(*this, *layout, captions.action, helpTopic), &QPushButton::clicked, this,
          &SpeciesListPickDialog::onAction);
}

void SpeciesListPickDialog::onAction()
{
  const QListWidgetItem* item = m_lists->currentItem();
  if (item && m_action(fromQt(item->text())))
    accept();
}
