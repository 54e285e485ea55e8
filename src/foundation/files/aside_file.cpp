#include "foundation/files/aside_file.h"

#include <filesystem>

#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"

AsideFile::AsideFile(std::string path, std::string createFailure)
    : m_path(std::move(path)), m_temporary(m_path + ".part"), m_createFailure(std::move(createFailure))
{
  m_out.open(m_temporary, std::ios::binary | std::ios::trunc);
  if (!m_out.is_open())
    ui().alert(m_createFailure + codepage::upper(m_path));
}

AsideFile::AsideFile(std::string path, std::function<void(const std::string& path)> report)
    : m_path(std::move(path)), m_temporary(m_path + ".part"), m_report(std::move(report))
{
  m_out.open(m_temporary, std::ios::binary | std::ios::trunc);
  if (!m_out.is_open() && m_report)
    m_report(m_path);
}

AsideFile::~AsideFile()
{
  if (m_committed)
    return;
  m_out.close();
  std::error_code error;
  std::filesystem::remove(m_temporary, error);
}

bool AsideFile::commit()
{
  m_out.close();
  if (!m_out) {
    if (m_report)
      m_report(m_path);
    else
      ui().alert("Unable to write file " + codepage::upper(m_path));
    return false;
  }
  std::error_code error;
  std::filesystem::rename(m_temporary, m_path, error);
  if (error) {
    if (m_report)
      m_report(m_path);
    else
      ui().alert(m_createFailure + codepage::upper(m_path));
    return false;
  }
  m_committed = true;
  return true;
}
