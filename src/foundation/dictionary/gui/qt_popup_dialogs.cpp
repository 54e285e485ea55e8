/*
 * Runs each picker as a modal dialog over the active window and turns its outcome into a plain
 * result, a row number or a flag.
 */
#include "foundation/dictionary/gui/qt_popup_dialogs.h"

#include <QApplication>

#include "foundation/dictionary/gui/pick_list_dialog.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/dictionary/gui/reference_dialog.h"

int QtPopupDialogs::pickList(const std::string& title, const PopupList& list, int firstHidden, int startRow)
{
  PickListDialog dialog(toQt(title), list, firstHidden, startRow, QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted ? dialog.chosen() : -1;
}

bool QtPopupDialogs::pickReference(WorkArea& ref)
{
  ReferenceDialog dialog(ref, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // The choice is read from the grid, so this has to run before the dialog is destroyed.
  dialog.applyChoice();
  return true;
}
