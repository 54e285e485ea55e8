/*
 * Lets the user pick one row of a list by double click, Enter or the action button. The
 * constructor creates the controls, and resizeEvent places them from the dialog's current size, so
 * it needs all three to exist before the first resize event. The caller reads chosen() after exec.
 */
#include "foundation/ui/gui/msg_list_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include "foundation/ui/gui/dialog_geometry.h"

using namespace dialog_geometry;

namespace {

// Default extent: rows 9 to 22, columns 9 to 50.
constexpr double kRows = 22 - 9;
constexpr double kColumns = 50 - 9;

} // namespace

MsgListDialog::MsgListDialog(const QStringList& items, const QString& title, const QString& actionCaption,
                             QWidget* parent)
    : QDialog(parent)
{
  setWindowTitle(title);
  setSizeGripEnabled(true);
  setFont(dialogFont("Ms Sans Serif", -8));

  m_list = new QListWidget(this);
  m_list->setObjectName("list");
  m_list->addItems(items);
  // With no items the current row stays -1, which chosen() then returns.
  m_list->setCurrentRow(0);
  m_list->setGeometry(px(3), px(4), px(100), px(100));
  connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

  m_cancel = new QPushButton("&Cancel", this);
  m_cancel->setObjectName("cancel");
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  m_action = new QPushButton(actionCaption, this);
  m_action->setObjectName("action");
  m_action->setDefault(true);
  connect(m_action, &QPushButton::clicked, this, &QDialog::accept);

  resize(columnX(kColumns), px(kRows * kDialogRow));
}

int MsgListDialog::chosen() const { return m_list->currentRow(); }

void MsgListDialog::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  const int w = event->size().width();
  const int h = event->size().height();
  // At the default 492 x 273 pixels the list becomes 462 x 169 and ends at y 175, above the
  // buttons at 183.
  m_list->resize(w - px(20), h - px(69));
  m_cancel->setGeometry(px(3), h - px(60), px(36), px(11) + px(4));
  m_action->setGeometry(w - px(86), h - px(60), px(36), px(11) + px(4));
}
