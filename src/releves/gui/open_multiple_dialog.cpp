#include "releves/gui/open_multiple_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "releves/gui/browse_multi_window.h"

OpenMultipleDialog::OpenMultipleDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName("Open_Multiple_Databases");
  setWindowTitle("Open multiple databases");
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  m_list = new QTableWidget(0, 3, this);
  m_list->setObjectName("c101");
  BrowseMultiWindow::setUpGrid(m_list);
  layout->addWidget(m_list, 1);
  auto* row = new QHBoxLayout;
  m_total = new QLabel("0", this);
  m_total->setObjectName("c102");
  row->addWidget(new QLabel("Total:", this));
  row->addWidget(m_total, 1);
  QPushButton* cancel = dialog_controls::numberedButton("&Cancel", 2, this);
  connect(cancel, &QPushButton::clicked, this, &OpenMultipleDialog::reject);
  row->addWidget(cancel);
  layout->addLayout(row);
  resize(330, 260);
  show();
  QApplication::processEvents();
}

void OpenMultipleDialog::checked(const CheckedDatabase& database, long total)
{
  BrowseMultiWindow::addRow(m_list, database);
  m_list->scrollToBottom();
  m_total->setText(QString::number(total));
  QApplication::processEvents();
}

bool OpenMultipleDialog::cancelled()
{
  QApplication::processEvents();
  return m_cancelled;
}

void OpenMultipleDialog::reject() { m_cancelled = true; }
