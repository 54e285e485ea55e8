#pragma once
// The species-list dialogs as Qt dialogs, installed by the GUI in place of the built-in ones.

#include "species/flora_dialogs.h"

class QWidget;

class QtFloraDialogs : public FloraDialogs
{
public:
  // `parent` (may be null) owns the dialogs while they are shown.
  explicit QtFloraDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

  bool createList(const NameAction& create) override;
  bool pickList(const std::string& dialog, const std::vector<std::string>& lists, const NameAction& action,
                int helpTopic) override;
  bool renameList(const std::vector<std::string>& lists, const RenameAction& rename) override;
  bool synchronise(const std::vector<std::string>& lists, SyncChoice& choice) override;
  bool importList(const std::string& title, const std::vector<std::string>& fields, const ImportAction& run) override;
  bool exportLayout(int& layout) override;

private:
  QWidget* m_parent;
};
