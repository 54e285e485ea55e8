#pragma once
// HeaderCellDelegate: the cell editors of the header grid's table editing, with a picker button for popup fields.

#include <QStyledItemDelegate>

#include <functional>

class QLineEdit;

// Every editor is a line edit fitted to the field's dictionary picture.
// Fields with a popup list (or the reference picker) get a button in the
// editor that opens the picker; the chosen code goes into the editor, and
// Enter commits it as any typed text. Esc leaves the cell as it was.
class HeaderCellDelegate : public QStyledItemDelegate
{
  Q_OBJECT

public:
  // `fieldOf` gives the header field (dictionary number) shown in a column, 0 for none.
  explicit HeaderCellDelegate(std::function<int(int column)> fieldOf, QObject* parent = nullptr);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  // An editor with a picker button reaches past its cell by the button's width.
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  // The picker button's action of an editor; nullptr for a field without a list.
  static QAction* pickerAction(QWidget* editor);

protected:
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  static void pick(QLineEdit* edit, int list);

  std::function<int(int)> m_fieldOf;
};
