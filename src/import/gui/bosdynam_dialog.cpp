/*
 * Asks for a reserve and a year in a modal dialog and hands them to the import through the hook
 * that install() fills. The Import button closes the dialog only when bosdynam::choiceOke accepts
 * what the controls hold at that moment. The hook then copies that choice to the caller; on Cancel
 * it returns false and leaves the caller's choice as it was.
 */
#include "import/gui/bosdynam_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"

namespace {

constexpr int kHelpTopic = 42;

} // namespace

BosdynamDialog::BosdynamDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName("Import_Bosdynamiek");
  setWindowTitle("Import 'Bosdynamiek' data");
  setModal(true);
  m_reserve = new QComboBox(this);
  m_reserve->setObjectName(dialog_controls::controlName(101));
  // The blank first entry is the one a new dialog shows, so no reserve is preselected.
  m_reserve->addItem(QString());
  for (const std::string& item : bosdynam::reserveChoices())
    m_reserve->addItem(toQt(item));
  m_year = new QLineEdit(this);
  m_year->setObjectName(dialog_controls::controlName(102));
  // Picture "@ 9999": up to four digits.
  m_year->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), m_year));
  m_year->setMaximumWidth(80);
  auto* form = new QFormLayout;
  form->addRow("Reservaat", m_reserve);
  form->addRow("Jaar", m_year);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  const dialog_controls::ButtonRow buttons = dialog_controls::buttonRow(this, "&Import", true, kHelpTopic);
  layout->addLayout(buttons.layout);
  connect(buttons.ok, &QPushButton::clicked, this, [this] {
    if (bosdynam::choiceOke(choice()))
      accept();
  });
}

BosdynamChoice BosdynamDialog::choice() const
{
  // An empty year is read as 0, since toLong() gives 0 for text that is no number.
  return {bosdynam::reserveCode(fromQt(m_reserve->currentText())), m_year->text().toLong()};
}

void BosdynamDialog::install()
{
  bosdynam::dialog() = [](BosdynamChoice& choice) {
    BosdynamDialog dialog(QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
      return false;
    choice = dialog.choice();
    return true;
  };
}
