#pragma once
// The open list of a drop-down box as wide as its widest item, however narrow the box itself.

class QComboBox;

namespace combo_popup {

// Call again after the items change.
void fitToItems(QComboBox* box);

} // namespace combo_popup
