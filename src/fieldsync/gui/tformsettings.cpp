#include "fieldsync/gui/tformsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include "foundation/ui/gui/qt_convert.h"
#include "platform/paths/paths.h"

namespace {

constexpr int kWidth = 502;
constexpr int kHeight = 400;
constexpr int kPanelHeight = 41;
constexpr int kGroupWidth = 483;
constexpr int kGroupHeight = 50;
constexpr int kGroupGap = 6;

QLabel* label(QWidget* parent, const char* text, int x, int y)
{
  QLabel* l = new QLabel(text, parent);
  l->move(x, y);
  l->adjustSize();
  return l;
}

QComboBox* list(QWidget* parent, const char* name, const std::vector<std::string>& items, QRect where, int rows)
{
  QComboBox* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const std::string& item : items)
    box->addItem(toQt(item));
  box->setMaxVisibleItems(rows);
  box->setGeometry(where);
  return box;
}

// A value the list does not offer (the handheld's own "NO GRID") joins the
// list, so that it shows and is saved as the file holds it.
void select(QComboBox* box, const std::string& value)
{
  if (!value.empty() && box->findText(toQt(value)) < 0)
    box->addItem(toQt(value));
  box->setCurrentIndex(value.empty() ? -1 : box->findText(toQt(value)));
}

} // namespace

TFormSettings::TFormSettings(CeDevice& device, std::string tempDir, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_model(device, std::move(tempDir))
{
  setObjectName("FormSettings");
  setWindowTitle(" Settings for QuadrellCE");
  setFixedSize(kWidth, kHeight);
  setFont(qtFont({"Tahoma", 0, -11}));
  createButtons();
  QScrollArea* scroll = new QScrollArea(this);
  scroll->setGeometry(0, kPanelHeight, kWidth, kHeight - kPanelHeight);
  QWidget* area = new QWidget;
  area->resize(kWidth - 4, 6 * (kGroupHeight + kGroupGap) + kGroupGap);
  createGroups(area);
  scroll->setWidget(area);
}

void TFormSettings::createButtons()
{
  QWidget* panel = new QWidget(this);
  panel->setGeometry(0, 0, kWidth, kPanelHeight);
  QPushButton* save = new QPushButton("Save settings", panel);
  save->setObjectName("btnSaveSettings");
  save->setGeometry(8, 8, 97, 25);
  QPushButton* close = new QPushButton("Close settings", panel);
  close->setObjectName("btnCloseApplication");
  close->setGeometry(kWidth - 8 - 119, 8, 119, 25);
  close->setAutoDefault(false);
  save->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, &TFormSettings::btnSaveSettingsClick);
  connect(close, &QPushButton::clicked, this, &TFormSettings::btnCloseApplicationClick);
}

QGroupBox* TFormSettings::createGroup(QWidget* area, int index, const char* title)
{
  QGroupBox* group = new QGroupBox(title, area);
  group->setGeometry(8, kGroupGap + index * (kGroupHeight + kGroupGap), kGroupWidth, kGroupHeight);
  return group;
}

void TFormSettings::createGroups(QWidget* area)
{
  QGroupBox* user = createGroup(area, 0, "User");
  label(user, "User name", 16, 24);
  edtUserName = new QLineEdit(user);
  edtUserName->setObjectName("edtUserName");
  edtUserName->setGeometry(170, 20, 297, 21);

  QGroupBox* card = createGroup(area, 1, "Memory card");
  label(card, "Folder name memory card", 16, 24);
  edtMemoryCardFolderName = new QLineEdit(card);
  edtMemoryCardFolderName->setObjectName("edtMemoryCardFolderName");
  edtMemoryCardFolderName->setToolTip("For example 'CF Card' or 'SDMMC'");
  edtMemoryCardFolderName->setGeometry(170, 20, 150, 21);

  QGroupBox* backup = createGroup(area, 2, "Backup");
  chkBackup = new QCheckBox("Create backup", backup);
  chkBackup->setObjectName("chkBackup");
  chkBackup->setChecked(true);
  chkBackup->setGeometry(16, 22, 120, 17);
  label(backup, "Backup interval (minutes)", 170, 24);
  cmbBackupInterval = list(backup, "cmbBackupInterval", SettingsModel::backupIntervals(), {330, 20, 70, 21}, 20);

  QGroupBox* gis = createGroup(area, 3, "GIS");
  label(gis, "Grid system", 16, 24);
  cmbGisSystem = list(gis, "cmbGisSystem", SettingsModel::gridSystems(), {170, 20, 150, 21}, 10);
  cmbGisSystem->setToolTip("Select 'NO GRID' if your area of interest is not included");

  QGroupBox* gps = createGroup(area, 4, "GPS");
  label(gps, "Baud rate", 16, 24);
  cmbBaudRate = list(gps, "cmbBaudRate", SettingsModel::baudRates(), {170, 20, 70, 21}, 10);
  label(gps, "COM port", 270, 24);
  cmbComPort = list(gps, "cmbComPort", SettingsModel::comPorts(), {330, 20, 70, 21}, 12);

  QGroupBox* os = createGroup(area, 5, "Operating System");
  rbtPocketPC = new QRadioButton("Windows Mobile", os);
  rbtPocketPC->setObjectName("rbtPocketPC");
  rbtPocketPC->setGeometry(16, 22, 122, 17);
  rbtPocketPC->setChecked(true);
  label(os, "(most PDA's)", 140, 24);
  rbtWindowsCE = new QRadioButton("WindowsCE", os);
  rbtWindowsCE->setObjectName("rbtWindowsCE");
  rbtWindowsCE->setGeometry(258, 22, 92, 17);
  label(os, "(e.g. MobileMapper)", 352, 24);
}

bool TFormSettings::LoadData(const std::string& settingsFile)
{
  const bool ok = m_model.LoadData(settingsFile, paths::userName());
  showValues(m_model.values());
  return ok;
}

void TFormSettings::showValues(const SettingsFormValues& v)
{
  edtUserName->setText(toQt(v.userName));
  edtMemoryCardFolderName->setText(toQt(v.memoryCard));
  chkBackup->setChecked(v.backup);
  select(cmbBackupInterval, v.backupInterval);
  select(cmbGisSystem, v.gisGridSystem);
  select(cmbBaudRate, v.baudRate);
  select(cmbComPort, v.comPort);
  (v.windowsCE ? rbtWindowsCE : rbtPocketPC)->setChecked(true);
}

SettingsFormValues TFormSettings::values() const
{
  SettingsFormValues v;
  v.userName = fromQt(edtUserName->text());
  v.memoryCard = fromQt(edtMemoryCardFolderName->text());
  v.backup = chkBackup->isChecked();
  v.backupInterval = fromQt(cmbBackupInterval->currentText());
  v.gisGridSystem = fromQt(cmbGisSystem->currentText());
  v.baudRate = fromQt(cmbBaudRate->currentText());
  v.comPort = fromQt(cmbComPort->currentText());
  v.windowsCE = !rbtPocketPC->isChecked();
  return v;
}

void TFormSettings::btnSaveSettingsClick()
{
  m_model.Save(values());
}

void TFormSettings::btnCloseApplicationClick()
{
  close();
}
