#pragma once
// The options of the two databank uploads (exports 29 and 35) in the export's option array.

#include <vector>

#include "platform/xbase/xb_value.h"

struct LvdExportOptions
{
  int serverChoice = 1;           // slot 2: export 29's server, 1 the local databank
  bool fromScratch = false;       // slot 3: export 35 makes the databank's tables anew
  bool updatePopupLists = false;  // slot 4

  static LvdExportOptions fromInfo(const std::vector<XbValue>& info);
  void toInfo(std::vector<XbValue>& info) const;
};
