#pragma once
// The result of a table-engine call: a code and, on failure, a message naming the file and the fault.

#include <string>
#include <utility>

class TableStatus
{
public:
  enum Code
  {
    Ok,
    NotFound,  // file missing
    InUse,     // opened exclusively elsewhere, or an exclusive open refused: retryable
    Locked,    // a lock held by another handle: retryable
    Corrupt,   // the file does not have the layout it claims
    Io,        // the operating system refused a read or write
    Invalid,   // a bad argument (unknown field, wrong type, bad definition)
    ReadOnly,  // a write on a table opened read-only
    TooWide,   // a number that its field cannot hold; the message names both
  };

  TableStatus() = default;
  TableStatus(Code code, std::string message) : m_code(code), m_message(std::move(message)) {}
  static TableStatus ok() { return {}; }

  bool isOk() const { return m_code == Ok; }
  explicit operator bool() const { return isOk(); }
  Code code() const { return m_code; }
  const std::string& message() const { return m_message; }

private:
  Code m_code = Ok;
  std::string m_message;
};
