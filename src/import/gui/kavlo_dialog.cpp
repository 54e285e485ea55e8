/*
 * Asks for a database folder and runs the import while the dialog stays open, with its own
 * progress bar as the meter. m_running points to the meter for as long as the import lasts: it
 * blocks a second start and tells reject() whether to stop the import or close the dialog. The
 * meter handles window events at each step, which is how a click on Cancel gets through.
 */
#include "import/gui/kavlo_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/get_file.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "import/gui/progress_bar_meter.h"
#include "import/imp_kavlo.h"

namespace {

constexpr int kHelpTopic = 49;
constexpr int kFolderLength = 60;

} // namespace

KavloDialog::KavloDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName("Import_Kavlo");
  setWindowTitle("Import Kavlo database");
  setModal(true);
  // The folder keeps its case: names on disk are case-sensitive here.
  m_folder = new QLineEdit(this);
  m_folder->setObjectName(dialog_controls::controlName(102));
  m_folder->setMaxLength(kFolderLength);
  m_folder->setMinimumWidth(360);
  QPushButton* browse = dialog_controls::numberedButton("Select a directory", 103, this);
  connect(browse, &QPushButton::clicked, this, [this] {
    const std::string chosen = GETDIR("Select a directory", fromQt(m_folder->text().trimmed()));
    // An empty result leaves the folder as it was typed.
    if (!chosen.empty())
      m_folder->setText(toQt(chosen));
  });
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(dialog_controls::controlName(101));
  m_progress->setValue(0);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(m_folder, 1);
  folderRow->addWidget(browse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Kavlo database folder", this));
  layout->addLayout(folderRow);
  layout->addWidget(m_progress);
  const dialog_controls::ButtonRow buttons = dialog_controls::buttonRow(this, "&Import", true, kHelpTopic);
  layout->addLayout(buttons.layout);
  connect(buttons.ok, &QPushButton::clicked, this, &KavloDialog::startImport);
}

QString KavloDialog::folder() const { return m_folder->text().trimmed(); }

void KavloDialog::install()
{
  kavlo::dialog() = [] {
    KavloDialog dialog(QApplication::activeWindow());
    dialog.exec();
  };
}

void KavloDialog::startImport()
{
  const std::string chosen = fromQt(folder());
  // An incomplete source leaves the dialog open, so another folder can be entered.
  if (m_running || !kavlo::sourceComplete(chosen))
    return;
  ProgressBarMeter meter(m_progress);
  m_running = &meter;
  kavlo::importFrom(chosen, meter);
  // The meter lives on this method's stack, so the pointer is cleared before it goes. Left set, it
  // would also turn the next Cancel into a call on a dead object.
  m_running = nullptr;
  // The dialog closes after a cancelled import as well as after a complete one.
  accept();
}

void KavloDialog::reject()
{
  // Cancel during the import stops it between relevés.
  if (m_running)
    m_running->cancel();
  else
    QDialog::reject();
}
