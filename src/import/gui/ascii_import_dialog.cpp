#include "import/gui/ascii_import_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/get_file.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "import/gui/delimiter_dialog.h"
#include "import/gui/progress_bar_meter.h"
#include "import/imp_ascii.h"
#include "platform/paths/paths.h"

namespace {

constexpr int kHelpTopic = 45;

} // namespace

AsciiImportDialog::AsciiImportDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName("Import_1");
  setWindowTitle("Import header data");
  setModal(true);
  m_file = new QLineEdit(this);
  m_file->setObjectName(dialog_controls::controlName(101));
  m_file->setMinimumWidth(360);
  QPushButton* browse = dialog_controls::numberedButton("Select file", 102, this);
  connect(browse, &QPushButton::clicked, this, [this] {
    const std::string chosen = GETFILE("All files (*.*) |*.*|", "Select file");
    if (!chosen.empty())
      m_file->setText(toQt(chosen));
  });
  m_addFields = dialog_controls::numberedCheckBox("Add unknown fields automatically", 104, false, this);
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(dialog_controls::controlName(103));
  m_progress->setValue(0);
  m_text = new QLabel(this);
  m_text->setObjectName(dialog_controls::controlName(1102));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(m_file, 1);
  fileRow->addWidget(browse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("File with header data (a RELEVE_NR column finds the releves)", this));
  layout->addLayout(fileRow);
  layout->addWidget(m_addFields);
  layout->addWidget(m_progress);
  layout->addWidget(m_text);
  const dialog_controls::ButtonRow buttons = dialog_controls::buttonRow(this, "&Import", true, kHelpTopic);
  m_import = buttons.ok;
  layout->addLayout(buttons.layout);
  connect(m_import, &QPushButton::clicked, this, &AsciiImportDialog::startImport);
  connect(m_file, &QLineEdit::textChanged, this, &AsciiImportDialog::fileChanged);
  fileChanged();
}

void AsciiImportDialog::install()
{
  ascii_import::dialog() = [] {
    AsciiImportDialog dialog(QApplication::activeWindow());
    dialog.exec();
  };
  DelimiterDialog::install();
}

void AsciiImportDialog::fileChanged()
{
  const std::string file = fromQt(m_file->text().trimmed());
  m_import->setEnabled(!file.empty() && paths::isFile(paths::resolve(paths::fromDos(file))));
}

void AsciiImportDialog::startImport()
{
  if (m_running)
    return;
  ProgressBarMeter meter(m_progress, m_text);
  m_running = &meter;
  m_import->setEnabled(false);
  ascii_import::importFile(fromQt(m_file->text().trimmed()), m_addFields->isChecked(), meter);
  m_running = nullptr;
  accept();
}

void AsciiImportDialog::reject()
{
  // Cancel during the import stops the reading between rows.
  if (m_running)
    m_running->cancel();
  else
    QDialog::reject();
}
