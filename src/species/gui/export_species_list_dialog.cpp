#include "species/gui/export_species_list_dialog.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"

ExportSpeciesListDialog::ExportSpeciesListDialog(int layout, QWidget* parent) : QDialog(parent)
{
  using namespace dialog_controls;
  setObjectName("Export_specieslist");
  setWindowTitle("Export species list");
  auto* box = new QGroupBox("Layout", this);
  auto* choices = new QVBoxLayout(box);
  const char* const texts[] = {"Full list", "Limited list for JUICE", "Limited list for TABWIN"};
  for (int i = 0; i < 3; ++i) {
    m_layouts[i] = numberedRadioButton(texts[i], 101 + i, i + 1 == layout, box);
    choices->addWidget(m_layouts[i]);
  }
  if (layout < 1 || layout > 3)
    m_layouts[0]->setChecked(true);
  auto* main = new QVBoxLayout(this);
  main->addWidget(box);
  const ButtonRow row = buttonRow(this, "&OK", true);
  main->addLayout(row.layout);
  connect(row.ok, &QPushButton::clicked, this, &QDialog::accept);
}

int ExportSpeciesListDialog::layout() const
{
  for (int i = 0; i < 3; ++i)
    if (m_layouts[i]->isChecked())
      return i + 1;
  return 1;
}
