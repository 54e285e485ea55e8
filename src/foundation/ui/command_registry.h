#pragma once
// Commands of the menu and toolbar by name: each subsystem registers the commands it implements.

#include <functional>
#include <map>
#include <string>

// A command id is the documented function name, with its argument after a
// colon where the menu passes one ("_EXPORT:25", "BACKUP:1"). A menu entry
// whose command is not registered is shown disabled.
class CommandRegistry
{
public:
  static CommandRegistry& instance();

  void add(const std::string& id, std::function<void()> command);
  void remove(const std::string& id);
  bool has(const std::string& id) const;
  // Runs the command; false when none is registered under `id`.
  bool run(const std::string& id) const;

private:
  std::map<std::string, std::function<void()>> m_commands;
};
