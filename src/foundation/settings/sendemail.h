#pragma once
// SENDEMAIL and the hand-over of a mail message to the desktop mail client (xdg-email).

#include <string>
#include <vector>

#include "foundation/office/mail_message.h"

// Writes `message` to `messageFile` (kept as the record of what was sent)
// and opens a new message with the same fields in the desktop mail client:
// `client` followed by --utf8, --subject, --body, one --attach per
// attachment and the address. False when the file cannot be written or the
// client does not start or ends with a non-zero code.
bool handToMailClient(const MailMessage& message, const std::string& messageFile,
                      const std::vector<std::string>& client = {"xdg-email"});

// The mail to the maker's support address ([Mail] "Support address" of the
// program's ini file), for the user to edit and send; "Mail message could
// not be send" when the mail client fails.
void SENDEMAIL();
// The message SENDEMAIL hands over, for the installation's owner.
MailMessage supportMessage(const std::string& owner, const std::string& supportAddress);
