#pragma once
// The selection tree of the known relevé databases: areas, species lists and folders.

#include <string>
#include <vector>

#include "foundation/tables/db_entry.h"

class ACCESS;

// One node of the selection tree: its caption, depth (0 top), what it
// stands for and the positions in GLOBAL aDbfNames of the databases it
// holds, sorted by name.
struct DbTreeNode
{
  enum class Kind { Area, SpeciesList, Folder };
  std::string caption;
  int depth = 0;
  std::vector<size_t> databases;
  Kind kind = Kind::SpeciesList;
};
// The nodes of the selection tree in display order, from the known databases;
// `includeRemote` keeps the common area in a network.
std::vector<DbTreeNode> DBASETREE(bool includeRemote);

// The text with its first letter in capitals.
std::string capFirst(const std::string& text);
// The sub-folder of a database below its area: " " directly in the area, the
// folder's name one level down, empty (left out) deeper.
std::string subFolderOf(const DbEntry& entry, const ACCESS& access);
