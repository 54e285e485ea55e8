#pragma once
// ZIP archives of the program's backups and packages: written with a comment, read back member by member.

#include <string>
#include <utility>
#include <vector>

namespace zip_archive {

// Archives `files` (full paths; stored under their file names) at compression
// level 9 with `comment`. The archive is written aside and renamed into
// place, so a failure leaves an earlier archive of that name as it was.
bool write(const std::string& zipPath, const std::vector<std::string>& files, const std::string& comment,
           std::string* error = nullptr);
// The same with each file stored under a member name of its own: {file, member}.
bool write(const std::string& zipPath, const std::vector<std::pair<std::string, std::string>>& members,
           const std::string& comment, std::string* error = nullptr);
// The archive's comment; false when the file is no readable ZIP archive.
bool comment(const std::string& zipPath, std::string& out, std::string* error = nullptr);
// The member names in archive order; false when the file is no readable ZIP archive.
bool members(const std::string& zipPath, std::vector<std::string>& out, std::string* error = nullptr);
// A member name that is a plain file name: no folder part, no "..", not absolute, not empty.
bool plainName(const std::string& member);
// Extracts member `member` (a plain name) into `folder` under the same name,
// through a temporary name. False (and nothing written) when it is not plain
// or cannot be read or written.
bool extract(const std::string& zipPath, const std::string& member, const std::string& folder,
             std::string* error = nullptr);
// A member path that stays inside the folder it is extracted to: relative,
// "/" between its steps, no step empty, "." or "..", no backslash or colon.
// A name ending in "/" is a folder.
bool safePath(const std::string& member);
// Extracts every member into `folder` with its path (folders made as
// needed), each file keeping the member's time. Nothing is extracted when a
// member's path is not safe, and the files of a failed extraction are
// erased again. `written` receives the files written.
bool extractAll(const std::string& zipPath, const std::string& folder, std::vector<std::string>* written = nullptr,
                std::string* error = nullptr);

} // namespace zip_archive
