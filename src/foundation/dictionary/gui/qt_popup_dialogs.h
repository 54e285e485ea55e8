#pragma once
// The Qt pickers of the popup lists, installed behind popupDialogs() at start-up.

#include "foundation/dictionary/popup_dialogs.h"

class QtPopupDialogs : public PopupDialogs
{
public:
  int pickList(const std::string& title, const PopupList& list, int firstHidden, int startRow) override;
  bool pickReference(WorkArea& ref) override;
};
