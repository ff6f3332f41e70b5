#include "CommandRegistry.h"

namespace qm {

CommandRegistry& CommandRegistry::instance() {
  static CommandRegistry registry;
  return registry;
}

void CommandRegistry::add(const QString& id, const WindowCommand& command) {
  commands_[id] = command;
}

void CommandRegistry::remove(const QString& id) { commands_.erase(id); }

const WindowCommand* CommandRegistry::find(const QString& id) const {
  const auto it = commands_.find(id);
  return it == commands_.end() ? nullptr : &it->second;
}

QStringList CommandRegistry::ids() const {
  QStringList out;
  for (const auto& entry : commands_) out << entry.first;
  return out;
}

}  // namespace qm
