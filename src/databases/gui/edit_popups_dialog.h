#pragma once
// "Edit_Popups32": the grid of a popup list open in the popup-list editor, with its buttons.

#include <QDialog>

class PopupEditor;
class QTableView;
class WorkAreaModel;

class EditPopupsDialog : public QDialog
{
  Q_OBJECT

public:
  explicit EditPopupsDialog(PopupEditor& editor, QWidget* parent = nullptr);

  // Installs the dialog as the editor's (nullptr removes it).
  static void install(bool on = true);

protected:
  // Esc ends a cell edit and nothing more: the dialog closes through "&Close"
  // (or its window's close box, which ends the session the same way).
  void keyPressEvent(QKeyEvent* event) override;

private:
  // The grid read again from the table, on the current row, with the focus.
  void reread();
  void addButtons(class QBoxLayout* layout);

  PopupEditor& m_editor;
  QTableView* m_grid;
  WorkAreaModel* m_model;
};
