#pragma once
// The small dialogs that every module shares: wait message, meter, one-line input, list choice, range and list entry.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ui/ui.h"

// Runs `action` under a wait message showing `message` (a caption only when
// `title` is not empty), then lets pending window messages be processed.
void MSGRUN(const std::string& message, const std::string& title, const std::function<void(WaitMessage&)>& action);
void MSGRUN(const std::function<void(WaitMessage&)>& action);
// Runs `action` with a progress meter in the main window's message bar. The
// action sets the total and the position and polls (or sets) the done flag,
// `Meter::cancelled()`. `message` is OEM text; neither text is shown.
bool MYMSGMETER(const std::function<void(Meter&)>& action, const std::string& message = "Processing...",
                const std::string& title = "Please, wait");
// One-line input; on OK the edited text is stored in `value`.
bool MSGGET(const std::string& title, const std::string& label, std::string& value);
// The chosen element, an empty text after Cancel, nothing (after a stop box)
// for an empty list.
std::optional<std::string> MSGLIST(const std::vector<std::string>& list, const std::string& title = "Array list",
                                   const std::string& actionCaption = "&Close");
// {lower, upper} edited in the range dialog. `type` is the xBase type letter:
// "N" limits are number texts, "D" dates as dd/mm/yyyy, others texts. An
// upper limit below the lower one is refused with an alert.
std::vector<std::string> ITEM_RANGE(const std::vector<std::string>& range, char type, const std::string& picture);
// The list edited in the list dialog; for type "N" every element becomes a
// number text. The list passed in after Cancel.
std::vector<std::string> ITEM_LIST(const std::vector<std::string>& list, char type, const std::string& picture);
