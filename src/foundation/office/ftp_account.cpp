/*
 * Fills an FtpAccount from the ini file. A default-made account supplies the fallback for most
 * keys, so a missing key keeps the default from the struct; the remote folder is not read here at
 * all.
 */
#include "foundation/office/ftp_account.h"

#include <cstdlib>

#include "foundation/files/program_ini.h"
#include "platform/ini/ini_file.h"

namespace {

const char* const kSection = "Upload";

long positiveOr(long value, long fallback) { return value > 0 ? value : fallback; }

} // namespace

FtpAccount FtpAccount::fromSettings()
{
  const std::string& ini = programIniPath();
  // Without a program ini file the account consists of the defaults alone.
  return ini.empty() ? FtpAccount() : fromSettings(ini);
}

FtpAccount FtpAccount::fromSettings(const std::string& iniFile)
{
  FtpAccount account;
  const IniFile file(iniFile);
  account.server = file.get(kSection, "Server", account.server);
  // Zero and negative numbers count as not set: "Port=0" gives 21.
  account.port = static_cast<int>(positiveOr(file.getInt(kSection, "Port", account.port), account.port));
  account.user = file.get(kSection, "User", account.user);
  account.password = file.get(kSection, "Password", account.password);
  // A nonzero number turns it on.
  account.requireTls = file.getInt(kSection, "Require TLS", 0) != 0;
  account.caFile = file.get(kSection, "CA file");
  // As with the port, 0 falls back to the default of 30 seconds; it does not mean waiting without
  // limit.
  account.connectTimeout = positiveOr(file.getInt(kSection, "Connect timeout", account.connectTimeout), account.connectTimeout);
  account.timeout = positiveOr(file.getInt(kSection, "Timeout", account.timeout), account.timeout);
  return account;
}
