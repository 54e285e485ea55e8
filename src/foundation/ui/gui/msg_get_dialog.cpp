#include "foundation/ui/gui/msg_get_dialog.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/ui/gui/dialog_geometry.h"

using namespace dialog_geometry;

MsgGetDialog::MsgGetDialog(const QString& title, const QString& label, const QString& value, QWidget* parent)
    : QDialog(parent)
{
  setWindowTitle(title);
  setFont(dialogFont("Ms Sans Serif", -8));
  // Rows 10 to 18, columns 20 to 69.5; a prompt of several lines makes the dialog taller.
  auto* text = new QLabel(label, this);
  text->setObjectName("label");
  text->setWordWrap(true);
  const int labelHeight = std::max(px(15), text->heightForWidth(px(250)));
  text->setGeometry(columnX(4), rowY(0.4), px(250), labelHeight);
  const int below = labelHeight - px(15);
  setFixedSize(columnX(69.5 - 20), px((18 - 10) * kDialogRow) + below);

  // A value padded with blanks gives the field its width: the blanks are not
  // text, so typing starts at the left and the value comes back padded.
  QString shown = value;
  while (shown.endsWith(' '))
    shown.chop(1);
  m_width = shown.size() < value.size() ? static_cast<int>(value.size()) : 0;
  m_value = new QLineEdit(shown, this);
  m_value->setObjectName("value");
  if (m_width > 0)
    m_value->setMaxLength(m_width);
  m_value->setGeometry(columnX(3), rowY(1.8) + below, px(130), px(14));
  m_value->setCursorPosition(0);

  auto* ok = new QPushButton("&Ok", this);
  ok->setObjectName("ok");
  ok->setGeometry(columnX(7.5), rowY(2.3) + below, px(35), px(12));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("cancel");
  cancel->setGeometry(columnX(16.5), rowY(2.3) + below, px(35), px(12));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString MsgGetDialog::value() const { return m_width > 0 ? m_value->text().leftJustified(m_width) : m_value->text(); }
