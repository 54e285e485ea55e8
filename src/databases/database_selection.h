#pragma once
// DatabaseSelection: what the database selection dialog decides apart from its widgets (permission, tree, rescan, the action of "&OK").

#include <functional>
#include <string>
#include <vector>

#include "foundation/tables/db_entry.h"
#include "databases/database_tree.h"
#include "databases/database_windows.h"

// What a command asks of the selection dialog: the word for its texts and,
// for the action form, the work done on the database chosen with "&OK".
struct SelectionAction
{
  std::string word;  // "open", "delete", ...; empty for none
  // The work on one database; true when the known databases changed.
  std::function<bool(const DbEntry&)> block{};
  std::string okCaption = "&OK";
  std::string cancelCaption = "&Cancel";
};

class DatabaseSelection
{
public:
  explicit DatabaseSelection(SelectionAction action = {});

  // The checks before the dialog opens: with no known database it alerts or
  // offers creation; an action at user level above 0 leaves the remote area
  // out in a network and is refused without one. False: no dialog.
  bool mayOpen();
  // " to " followed by the action word; empty without a word.
  const std::string& actionText() const { return m_actionText; }
  bool hasBlock() const { return static_cast<bool>(m_action.block); }
  const SelectionAction& action() const { return m_action; }
  bool includeRemote() const { return m_includeRemote; }

  // The tree's nodes, as last built.
  const std::vector<DbTreeNode>& nodes() const { return m_nodes; }
  // Builds the nodes from the known databases as they are.
  void fillTree();
  // "&Rescan": reads the known databases again and rebuilds the nodes.
  void rescan();
  // "&OK" with an action: runs it on known database `index` (GLOBAL
  // aDbfNames). When it reports a change the known databases are read again
  // and the nodes rebuilt, and the result is true: the dialog refills.
  bool runAction(size_t index);

private:
  SelectionAction m_action;
  std::string m_actionText;
  bool m_includeRemote = true;
  std::vector<DbTreeNode> m_nodes;
};
