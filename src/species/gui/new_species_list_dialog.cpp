#include "species/gui/new_species_list_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "species/gui/list_dialog_parts.h"

namespace {

constexpr int kHelpTopic = 55;

} // namespace

NewSpeciesListDialog::NewSpeciesListDialog(FloraDialogs::NameAction create, QWidget* parent)
    : QDialog(parent), m_create(std::move(create))
{
  setObjectName("New_Species_List");
  setWindowTitle("New species list");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Name of the new species list:", this));
  m_name = new QLineEdit(this);
  m_name->setObjectName("c101");
  m_name->setMaxLength(255);
  layout->addWidget(m_name);
  QPushButton* createButton = addListDialogButtons(*this, *layout, "&Create", kHelpTopic);
  connect(createButton, &QPushButton::clicked, this, &NewSpeciesListDialog::onCreate);
}

void NewSpeciesListDialog::onCreate()
{
  if (m_create(fromQt(m_name->text())))
    accept();
}
