#include "foundation/ui/command_registry.h"

CommandRegistry& CommandRegistry::instance()
{
  static CommandRegistry registry;
  return registry;
}

void CommandRegistry::add(const std::string& id, std::function<void()> command) { m_commands[id] = std::move(command); }

void CommandRegistry::remove(const std::string& id) { m_commands.erase(id); }

bool CommandRegistry::has(const std::string& id) const { return m_commands.count(id) > 0; }

bool CommandRegistry::run(const std::string& id) const
{
  const auto it = m_commands.find(id);
  if (it == m_commands.end())
    return false;
  // A copy runs: a command may register its own id anew while it runs (the
  // popup-list editor reloads the lists, whose menu commands come back).
  const std::function<void()> command = it->second;
  command();
  return true;
}
