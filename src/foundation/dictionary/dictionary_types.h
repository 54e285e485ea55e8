#pragma once
// The loaded data dictionary and popup lists: entries, groups, list rows and the positions the program relies on.

#include <vector>

#include "platform/xbase/xb_value.h"

// One dictionary row: its columns in table order, completed to 18 positions
// for the header group. Positions are 1-based as the dictionary documents
// them; use dictAt() to read one.
using DictEntry = std::vector<XbValue>;
// The entries of one FILE_NR group, in index order.
using DictGroup = std::vector<DictEntry>;
// One row of a loaded popup list (or of files.dbf): the record's values in table order.
using PopupRow = std::vector<XbValue>;
using PopupList = std::vector<PopupRow>;

namespace dict {

// Entry positions.
constexpr int kFileNr = 1;
constexpr int kFieldName = 2;
constexpr int kFieldType = 3;
constexpr int kFieldLen = 4;
constexpr int kFieldDec = 5;
constexpr int kPicture = 6;
constexpr int kDisplayPicture = 7;
constexpr int kValidator = 8;     // 8 to 11 hold expression texts, compiled into blocks
constexpr int kLastExpression = 11;
constexpr int kCaption = 12;
constexpr int kShortCaption = 13; // FIELD_MENU, the short caption of the editors
constexpr int kFieldList = 15;    // popup list number; -1 and -3 the reference picker
constexpr int kMandatory = 16;
constexpr int kFormPosition = 17;
constexpr int kHidden = 18;

// Groups of the dictionary and rows of files.dbf (1-based).
constexpr int kHeaderGroup = 2;
constexpr int kSpeciesGroup = 3;
constexpr int kRemarksGroup = 4;
constexpr int kFirstPopupRow = 5;
constexpr int kCoverScaleRow = 6;
constexpr int kAspectRow = 11;
// The remarks field of the header table, which never has a popup list,
// and the cover-scale field, which is always mandatory.
constexpr int kRemarksField = 36;
constexpr int kCoverScaleField = 6;

// files.dbf columns.
constexpr int kFileTitle = 3;
constexpr int kFileOrder = 4;
constexpr int kFileRecent = 5;
constexpr int kArrayPos = 6;
constexpr int kFileLocal = 7;

// The value at 1-based position `pos`, nil when the row is shorter.
inline const XbValue& at(const std::vector<XbValue>& row, int pos)
{
  static const XbValue nil;
  return pos >= 1 && pos <= static_cast<int>(row.size()) ? row[static_cast<size_t>(pos - 1)] : nil;
}

} // namespace dict
