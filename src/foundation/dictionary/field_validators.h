#pragma once
// The field validators of header fields (CHECK_1 to CHECK_RKQ) as plain functions over the edit context.

#include <string>

class EditContext;

// Each takes the dictionary number `n` of the guarded field first and the
// context of the edit; true accepts the value. Refusals show their alert
// unless the context is quiet.
bool CHECK_1(EditContext& context, int n, const std::string& condition, bool pad);
bool CHECK_2(EditContext& context, int n, int list, bool pad);
// Pads `text` with leading zeros to its length into the entry field of `n`.
bool CHECK_3(EditContext& context, int n, const std::string& text);
bool CHECK_4(EditContext& context, int n, const std::string& allowed);
bool CHECK_5(EditContext& context, int n);
bool CHECK_UTM(EditContext& context, int n);
bool CHECK_LNGLAT(EditContext& context, int n);
bool CHECK_RKQ(EditContext& context, int n);

// "Date NOT correct" rules of CHECK_5 on a YYYYMMDD text, without the edit:
// the normalised text (blanks for missing parts) or nullopt when refused.
// `incomplete` is set when a partial date is accepted as it is (VMH edition
// or monitoring network).
struct DateCheck
{
  bool accepted = false;
  bool incomplete = false;
  std::string normalised;
};
DateCheck checkReleveDate(const std::string& text, int lowestYear, bool allowIncomplete, int todayYmd);
