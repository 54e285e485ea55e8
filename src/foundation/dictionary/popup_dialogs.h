#pragma once
// The pickers of the popup lists as the logic reaches them; the GUI installs the Qt dialogs.

#include <string>

#include "foundation/dictionary/dictionary_types.h"

class WorkArea;

class PopupDialogs
{
public:
  virtual ~PopupDialogs() = default;
  // PickList_ over `list`: columns from `firstHidden` (1-based) on are hidden;
  // the grid starts on `startRow` (0-based). The chosen row, or -1 on Cancel.
  virtual int pickList(const std::string& title, const PopupList& list, int firstHidden, int startRow) = 0;
  // Popup_Vmhcodes32 over the reference table `ref`, standing on its current
  // row in its current order. True when a row was chosen; `ref` then stands on it.
  virtual bool pickReference(WorkArea& ref) = 0;
};

// The installed pickers; nullptr when none is (every pick is then cancelled).
PopupDialogs* popupDialogs();
void setPopupDialogs(PopupDialogs* dialogs);
