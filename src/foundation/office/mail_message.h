#pragma once
// An RFC 5322 mail message with MIME attachments, written to a file for the desktop mail client.

#include <ctime>
#include <string>
#include <vector>

// Texts are ANSI and go out as UTF-8; line breaks in header fields are
// dropped, so no field can add another. Attachments are files, sent base64.
struct MailMessage
{
  std::string from;
  std::string to;
  std::string subject;
  std::string body;
  std::vector<std::string> attachments;
  std::time_t date = std::time(nullptr);

  // The whole message with CR LF line ends; empty with `error` set when an
  // attachment cannot be read.
  std::string text(std::string* error = nullptr) const;
  // Writes text() to `file` through a temporary name; false with `error` set on failure.
  bool writeTo(const std::string& file, std::string* error = nullptr) const;
};

namespace mail_message {
// A header value as RFC 2047 words when it is not plain ASCII.
std::string headerText(const std::string& ansi);
std::string base64(const std::string& bytes);
}
