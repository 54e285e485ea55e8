#pragma once
// CHECKSTRUCT and ADJUSTSTRUCT: how a relevé table's structure agrees with the dictionary's field definitions.

#include <string>

#include "foundation/dictionary/dictionary_types.h"
#include "platform/table/dbf_file.h"

namespace checkstruct {
// Results of CHECKSTRUCT.
constexpr int kAlien = -1;
constexpr int kCore = 0;
constexpr int kExact = 1;
constexpr int kLaterDiffers = 2;
constexpr int kExtraFields = 3;
// Core field counts of the header and remarks tables; the species table has
// 4 (with layers) or 3.
constexpr int kHeaderCore = 36;
constexpr int kRemarksCore = 2;
constexpr int kSpeciesCore = 4;

// True when the table field has the definition's name, type, length and decimals.
bool sameField(const DbfField& field, const DictEntry& def);
} // namespace checkstruct

// The agreement of the table open under `alias` with `defs` (see the kAlien..
// constants); kAlien when no table is open under it.
int CHECKSTRUCT(const std::string& alias, const DictGroup& defs, int coreCount);
// The definitions to use for the table open under `alias`: the dictionary's as
// far as they agree with it, then generated ones for its further fields.
// `coreCount` is the core count the check used.
DictGroup ADJUSTSTRUCT(const std::string& alias, int result, const DictGroup& defs, int coreCount);
// A generated definition for a header field (16 positions) or a species field
// (15 positions) that the dictionary does not describe.
DictEntry EXTENDHABDEF(const DbfField& field);
DictEntry EXTENDABUDEF(const DbfField& field);
