#include "foundation/settings/sendemail.h"

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/office/myrun.h"
#include "foundation/files/program_ini.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"

bool handToMailClient(const MailMessage& message, const std::string& messageFile,
                      const std::vector<std::string>& client)
{
  // An address that starts like an option would be read as one.
  if (message.to.starts_with("-") || !message.writeTo(messageFile))
    return false;
  // xdg-email takes UTF-8 with --utf8; the header rules of MailMessage apply
  // to its fields too, so a subject cannot carry a second line.
  const auto field = [](const std::string& ansi) {
    std::string line;
    for (const char c : codepage::ansiToUtf8(ansi))
      if (c != '\r' && c != '\n')
        line += c;
    return line;
  };
  std::vector<std::string> command = client;
  command.insert(command.end(), {"--utf8", "--subject", field(message.subject), "--body",
                                 codepage::ansiToUtf8(message.body)});
  for (const std::string& file : message.attachments)
    command.insert(command.end(), {"--attach", file});
  if (!message.to.empty())
    command.push_back(field(message.to));
  return MYRUN(command);
}

MailMessage supportMessage(const std::string& owner, const std::string& supportAddress)
{
  MailMessage message;
  message.to = supportAddress;
  message.subject = "Quadrell for Windows";
  message.body = "Owner of this installation: " + owner + "\r\n\r\nDear Quadrell support team,\r\n\r\n"
                 "I know Quadrell for Windows is a fabulous program, BUT ...\r\n";
  return message;
}

void SENDEMAIL()
{
  const std::string ini = programIniPath();
  const std::string address = ini.empty() ? std::string() : IniFile::read(ini, "Mail", "Support address");
  const ACCESS* access = OACCESS();
  const MailMessage message = supportMessage(access ? access->cOwner : std::string(), address);
  const GLOBAL* global = OGLOBAL();
  const std::string folder = global && !global->cTempDir.empty() ? global->cTempDir : paths::privateTempDir();
  if (folder.empty() || !handToMailClient(message, paths::join(folder, "support-mail.eml")))
    ui().alert("Mail message could not be send");
}
