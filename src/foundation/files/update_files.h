#pragma once
// Folder work of the online update: unpacking a downloaded archive, emptying the working folder, listing sub-folder files.

#include <string>
#include <vector>

// Extracts every member of `folder` + `archive` into `folder` with its path
// (under a wait message), keeping the members' times; refuses the whole
// archive when a member's path leaves the folder. The archive is erased in
// any case. True when everything was extracted; otherwise `error` (when
// given) says why.
bool DECOMPRESSFILE(const std::string& folder, const std::string& archive, std::string* error = nullptr);
// The regular files directly in `folder` (no links, no sub-folders), as
// paths on disk, sorted by name.
std::vector<std::string> filesDirectlyIn(const std::string& folder);
// Erases every file directly in `folder` (sub-folders and their files stay).
void CLEARDIR(const std::string& folder);
// The full paths, in upper case, of the files in the immediate sub-folders
// of `folder` (not of the folder itself, not deeper).
std::vector<std::string> FINDFILES(const std::string& folder);
