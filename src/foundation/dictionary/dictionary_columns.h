#pragma once
// The columns of a dbasedic table that the editors find by name as well as by place.

class WorkArea;

namespace dict {

// The field (from 0) of `dic` that holds the short captions: FIELD_MENU,
// at position 13. Tables written by earlier sample installations hold them
// in FIELD_SHRT at position 14, behind an empty FIELD_HELP, and are read and
// written there. Without either name, position 13 when the table has it;
// otherwise -1.
int shortCaptionField(const WorkArea& dic);

} // namespace dict
