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

} // namespace zip_archive
