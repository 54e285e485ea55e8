#include "species/gui/list_dialog_parts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"

QPushButton* addListDialogButtons(QDialog& dialog, QBoxLayout& layout, const char* actionCaption, int helpTopic)
{
  auto* row = new QHBoxLayout;
  auto* action = new QPushButton(actionCaption, &dialog);
  action->setObjectName("c1");
  action->setDefault(true);
  row->addWidget(action);
  auto* cancel = new QPushButton("&Cancel", &dialog);
  cancel->setObjectName("c2");
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  row->addWidget(cancel);
  if (helpTopic != 0) {
    auto* help = new QPushButton("&Help", &dialog);
    help->setObjectName("c998");
    QObject::connect(help, &QPushButton::clicked, &dialog, [helpTopic] { ui().showHelpTopic(helpTopic); });
    row->addWidget(help);
  }
  layout.addLayout(row);
  return action;
}

QListWidget* addListBox(QDialog& dialog, QBoxLayout& layout, const std::vector<std::string>& lists)
{
  auto* box = new QListWidget(&dialog);
  box->setObjectName("c101");
  for (const std::string& list : lists)
    box->addItem(toQt(list));
  if (box->count() > 0)
    box->setCurrentRow(0);
  layout.addWidget(box);
  return box;
}
