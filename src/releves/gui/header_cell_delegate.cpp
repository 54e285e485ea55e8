#include "releves/gui/header_cell_delegate.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

#include "foundation/ui/gui/picture_entry.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releves/header_field.h"

namespace {

// Set on an editor while its picker is open.
const char* const kPicking = "picking";
const char* const kPickerName = "popup";
// Pixels of the picker button and its margins in the line edit.
constexpr int kButtonWidth = 20;

// List numbers above 0 are popup lists; -1 and -3 the reference picker.
bool hasPicker(int list) { return list > 0 || list == -1 || list == -3; }

// A small arrow: the grid needs no icon theme for it.
QIcon pickerIcon()
{
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  const QPointF arrow[] = {{2, 4}, {10, 4}, {6, 9}};
  painter.drawPolygon(arrow, 3);
  return QIcon(pixmap);
}

} // namespace

HeaderCellDelegate::HeaderCellDelegate(std::function<int(int column)> fieldOf, QObject* parent)
    : QStyledItemDelegate(parent), m_fieldOf(std::move(fieldOf))
{
}

QWidget* HeaderCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
  auto* edit = new QLineEdit(parent);
  edit->setFrame(false);
  const WorkArea* hab = Workspace::instance().area("hab");
  const int number = m_fieldOf(index.column());
  if (!hab || number <= 0)
    return edit;
  const HeaderField field = HeaderField::of(*hab, number);
  applyPicture(edit, field.picture, field.type == 'N' || field.type == 'F');
  // Typing stops at the field's width: what does not fit is refused as it is
  // typed, never cut off silently when the row is written.
  const bool fixedWidth = field.type == 'C' || field.type == 'N' || field.type == 'F';
  if (fixedWidth && field.length > 0 && edit->maxLength() > field.length)
    edit->setMaxLength(field.length);
  if (hasPicker(field.list)) {
    QAction* action = edit->addAction(pickerIcon(), QLineEdit::TrailingPosition);
    action->setObjectName(kPickerName);
    const int list = field.list;
    connect(action, &QAction::triggered, edit, [edit, list] { pick(edit, list); });
  }
  return edit;
}

void HeaderCellDelegate::pick(QLineEdit* edit, int list)
{
  edit->setProperty(kPicking, true);
  const QPointer<QLineEdit> alive(edit);
  const std::optional<std::string> chosen = BUTTONCLICK(list, fromQt(edit->text()));
  // The window may have closed while the picker was open.
  if (!alive)
    return;
  edit->setProperty(kPicking, false);
  if (chosen)
    edit->setText(toQt(*chosen));
  edit->setFocus();
}

QAction* HeaderCellDelegate::pickerAction(QWidget* editor)
{
  return editor ? editor->findChild<QAction*>(kPickerName) : nullptr;
}

void HeaderCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  if (auto* edit = qobject_cast<QLineEdit*>(editor))
    edit->setText(index.data(Qt::EditRole).toString());
}

void HeaderCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
  if (auto* edit = qobject_cast<QLineEdit*>(editor))
    model->setData(index, edit->text(), Qt::EditRole);
}

void HeaderCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const
{
  QRect rect = option.rect;
  if (pickerAction(editor))
    rect.setWidth(rect.width() + kButtonWidth);
  editor->setGeometry(rect);
}

bool HeaderCellDelegate::eventFilter(QObject* object, QEvent* event)
{
  // The picker is a modal dialog: the focus it takes does not end the edit.
  if (event->type() == QEvent::FocusOut && object->property(kPicking).toBool())
    return false;
  return QStyledItemDelegate::eventFilter(object, event);
}
