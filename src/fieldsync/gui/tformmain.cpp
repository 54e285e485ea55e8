#include "fieldsync/gui/tformmain.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "fieldsync/gui/fieldsync_ui.h"
#include "fieldsync/gui/tformsettings.h"
#include "foundation/ui/gui/qt_convert.h"
#include "platform/paths/paths.h"

namespace {

// Client area 298 by 33 inside a border 4 pixels wide.
constexpr int kBorder = 4;
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

} // namespace

TformMain::TformMain(CeDevice& device, std::string tempDir, std::vector<std::string> arguments, FieldsyncUi& ui)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint), m_device(device),
      m_tempDir(std::move(tempDir)), m_arguments(std::move(arguments)), m_ui(ui), m_flow(device, m_tempDir),
      Label1(new QLabel("Connecting to PDA...", this))
{
  setObjectName("formMain");
  setFixedSize(298 + 2 * kBorder, 33 + 2 * kBorder);
  const QFont font = qtFont({"Tahoma", 0, -11});
  setFont(font);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kSkyBlue);
  setPalette(palette);
  QFont bold = font;
  bold.setBold(true);
  Label1->setObjectName("Label1");
  Label1->setFont(bold);
  Label1->move(kBorder + 88, kBorder + 8);
  Label1->adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  m_ui.onStatusText = [this](const std::string& text) {
    Label1->setText(toQt(text));
    Label1->adjustSize();
  };
  m_flow.OnOpenSettings = [this](const std::string& file) { openSettings(file); };
  // The form shows for a second before the work starts; unattended, nobody watches it.
  TimerRun.setInterval(m_ui.unattended() ? 0 : 1000);
  connect(&TimerRun, &QTimer::timeout, this, &TformMain::TimerRunTimer);
  TimerRun.start();
}

void TformMain::TimerRunTimer()
{
  TimerRun.stop();
  m_flow.Run(m_arguments);
  m_ui.onStatusText = nullptr;
  close();
}

void TformMain::openSettings(const std::string& settingsFile)
{
  TFormSettings form(m_device, m_tempDir);
  if (!form.LoadData(settingsFile)) {
    m_ui.info("Unable to copy '" + settingsFile + "'", TransferFlow::kMessageTitle);
    return;
  }
  // Unattended, the dialog is saved and closed as a user would: Save settings, then Close settings.
  if (m_ui.unattended())
    form.btnSaveSettingsClick();
  else
    form.exec();
}
