#pragma once
// Compression, FTP upload and mail of an exported XML file.

#include <string>
#include <vector>

#include "foundation/office/ftp_account.h"

class Meter;

// Compresses `file` into an archive beside it (its name in lower case with
// ".zip", member the same name with ".xml", highest level); returns the
// archive path, empty after the alert "Unable to compress ...".
std::string ZIPXMLFILE(const std::string& file, Meter* progress = nullptr);
// Writes `member` of the archive `zipFile` from `file` at the highest level, replacing the archive; false on failure.
bool zipFile(const std::string& file, const std::string& zipPath, const std::string& member);
// Sends the archive to the upload server under a name unique on this machine.
bool UPLOADXMLFILE(const std::string& zipFile, Meter* progress = nullptr, const FtpAccount& account = FtpAccount::fromSettings());
// One FTP connection that stores each local file under its remote name.
bool FTPPUTFILES(const FtpAccount& account, const std::vector<std::string>& localFiles,
                 const std::vector<std::string>& remoteNames, Meter* progress);
// Hands the archive to the mail client as the attachment of a new message;
// the message is kept beside it as `file` + ".eml".
bool SENDEMAIL(const std::string& file, const std::vector<std::string>& client = {"xdg-email"});
