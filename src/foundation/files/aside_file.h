#pragma once
// AsideFile: an output file written under a temporary name beside its place and renamed there only when complete.

#include <fstream>
#include <functional>
#include <string>

// A failed or abandoned write leaves no half file and keeps an older file of
// the name in place. Failures are told to the user with the file's name.
class AsideFile
{
public:
  // Opens `path` + ".part" for writing; alerts `createFailure` + the
  // upper-cased path when that fails.
  explicit AsideFile(std::string path, std::string createFailure = "Unable to create file ");
  // The same, with `report` telling the user of any failure (with the path
  // as given) in place of the alerts.
  AsideFile(std::string path, std::function<void(const std::string& path)> report);
  // Removes the temporary file unless it was committed.
  ~AsideFile();
  AsideFile(const AsideFile&) = delete;
  AsideFile& operator=(const AsideFile&) = delete;

  bool isOpen() const { return m_out.is_open(); }
  std::ostream& stream() { return m_out; }
  // Closes the file and moves it to its place; false (after an alert) when it could not be written or moved.
  bool commit();

private:
  std::string m_path;
  std::string m_temporary;
  std::string m_createFailure;
  std::function<void(const std::string&)> m_report;
  std::ofstream m_out;
  bool m_committed = false;
};
