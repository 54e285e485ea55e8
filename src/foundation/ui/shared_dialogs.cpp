/*
 * Puts defaults and checks around the dialogs of the installed Ui. The input functions edit a
 * copy, so a cancelled dialog leaves the caller's data as it was. The wrappers for long work
 * return after the work is done and events have been processed once more.
 */
#include "foundation/ui/shared_dialogs.h"

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/xdate.h"

namespace {

constexpr size_t kBlankLimitLength = 30;
// Decimals kept when list entries become numbers.
constexpr int kListDecimals = 10;

bool below(const std::string& upper, const std::string& lower, char type)
{
  // Plain text order would put "10" below "9", and dates written day first would sort by day.
  switch (type) {
  case 'N':
    return xbase_text::val(upper) < xbase_text::val(lower);
  case 'D':
    return XDate::fromText(upper) < XDate::fromText(lower);
  default:
    return upper < lower;
  }
}

std::string missingLimit(char type) { return type == 'N' ? "0" : std::string(kBlankLimitLength, ' '); }

} // namespace

void MSGRUN(const std::string& message, const std::string& title, const std::function<void(WaitMessage&)>& action)
{
  ui().waitMessage(message, title, action);
  ui().processEvents();
}

void MSGRUN(const std::function<void(WaitMessage&)>& action) { MSGRUN("Please, wait...", {}, action); }

bool MYMSGMETER(const std::function<void(Meter&)>& action, const std::string& message, const std::string& title)
{
  ui().meter(message, title, action);
  ui().processEvents();
  // True even when the meter was cancelled, so the action itself has to record a cancel.
  return true;
}

bool MSGGET(const std::string& title, const std::string& label, std::string& value)
{
  std::string edited = value;
  if (!ui().getText(title, label, edited))
    return false;
  value = edited;
  return true;
}

std::optional<std::string> MSGLIST(const std::vector<std::string>& list, const std::string& title,
                                   const std::string& actionCaption)
{
  if (list.empty()) {
    ui().stop("Incorrect parameter passed to function MsgList");
    return std::nullopt;
  }
  const int chosen = ui().chooseFromList(list, title, actionCaption);
  // Catches the -1 of Cancel before the cast to size_t would turn it into a huge index.
  if (chosen < 0 || chosen >= static_cast<int>(list.size()))
    return std::string();
  return list[static_cast<size_t>(chosen)];
}

std::vector<std::string> ITEM_RANGE(const std::vector<std::string>& range, char type, const std::string& picture)
{
  std::vector<std::string> edited(2);
  for (size_t i = 0; i < 2; ++i) {
    // Blank number limits count as missing, blank texts do not. With type "N", {"5"} opens as
    // {"5", "0"}; accepting that unchanged is refused below, since 0 is less than 5.
    const bool missing = i >= range.size() || (type == 'N' && range[i].find_first_not_of(' ') == std::string::npos);
    edited[i] = missing ? missingLimit(type) : range[i];
  }
  // The Ui may resize the vector it edits, and the comparison below needs both elements.
  if (!ui().editRange(edited, picture, type == 'N') || edited.size() != 2)
    return range;
  // Equal limits pass and give a range of one value.
  if (below(edited[1], edited[0], type)) {
    ui().alert("Upper limit value is smaller than lower limit");
    return range;
  }
  return edited;
}

std::vector<std::string> ITEM_LIST(const std::vector<std::string>& list, char type, const std::string& picture)
{
  std::vector<std::string> edited = list;
  if (!ui().editList(edited, picture, type == 'N'))
    return list;
  // Items are rewritten from their numeric value, so the returned texts can differ from those
  // typed.
  if (type == 'N')
    for (std::string& item : edited)
      item = xbase_text::numberText(xbase_text::val(item), kListDecimals);
  return edited;
}
