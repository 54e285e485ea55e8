/*
 * Asks for the options of a handheld file import in one modal dialog. The check boxes start from
 * the caller's XmlCeImportChoice, and choice() puts their state into a copy of it. The installed
 * function hands that copy back after OK; after Cancel the caller's values stay untouched.
 */
#include "import/gui/xml_ce_import_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"

XmlCeImportDialog::XmlCeImportDialog(const XmlCeImportChoice& choice, QWidget* parent)
    : QDialog(parent), m_choice(choice)
{
  setWindowTitle("Import QuadrellCE XML file");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  // With overwriteFixed set the box is ticked and locked, so the user sees that overwriting
  // applies but cannot turn it off.
  m_overwrite = dialog_controls::numberedCheckBox("Overwrite existing releves", 101,
                                                  choice.overwrite || choice.overwriteFixed, this);
  m_overwrite->setEnabled(!choice.overwriteFixed);
  m_scan = dialog_controls::numberedCheckBox("Automatically scan the PDA for export files", 102, choice.scanDevice, this);
  m_dutch = dialog_controls::numberedCheckBox("XY-coordinates are according to the Dutch system", 103, false, this);
  m_dutch->setEnabled(false);
  for (QCheckBox* box : {m_overwrite, m_scan, m_dutch})
    layout->addWidget(box);
  const dialog_controls::ButtonRow buttons = dialog_controls::buttonRow(this, "OK", true);
  layout->addLayout(buttons.layout);
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
}

XmlCeImportChoice XmlCeImportDialog::choice() const
{
  // Starts from the given choice, so members without a box, such as overwriteFixed, keep their
  // values.
  XmlCeImportChoice chosen = m_choice;
  // A locked box still counts as ticked: overwrite false with overwriteFixed true comes back as
  // overwrite true.
  chosen.overwrite = m_overwrite->isChecked();
  chosen.scanDevice = m_scan->isChecked();
  return chosen;
}

void XmlCeImportDialog::install()
{
  imp_xml_ce::importDialog() = [](XmlCeImportChoice& choice) {
    XmlCeImportDialog dialog(choice, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
      return false;
    choice = dialog.choice();
    return true;
  };
}
