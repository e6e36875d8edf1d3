#include "platform/linux/system/app_names.h"

#include <filesystem>
#include <fstream>

namespace zandrel::linux {

namespace {

std::string lowerAscii(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

std::string processName(int32_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

std::string executableName(int32_t pid) {
  if (pid <= 0) return {};
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  if (error) return {};
  std::string name = exe.filename().string();
  // A replaced executable reads "name (deleted)".
  const std::string deleted = " (deleted)";
  if (name.ends_with(deleted)) name.resize(name.size() - deleted.size());
  return name;
}

const DesktopEntry* AppNames::entryFor(const AppHints& hints) {
  entries_.refresh();
  if (!hints.gtkApplicationId.empty()) {
    if (const DesktopEntry* entry = entries_.byId(hints.gtkApplicationId + ".desktop")) return entry;
  }
  if (const DesktopEntry* entry = entries_.byWindowClass(hints.wmClass, hints.wmInstance)) return entry;
  if (!hints.wmInstance.empty()) {
    if (const DesktopEntry* entry = entries_.byId(lowerAscii(hints.wmInstance) + ".desktop")) return entry;
  }
  return entries_.byProgram(executableName(hints.pid));
}

std::string AppNames::nameFor(const AppHints& hints) {
  if (const DesktopEntry* entry = entryFor(hints)) return entry->name;
  if (!hints.wmClass.empty()) return hints.wmClass;
  if (!hints.wmInstance.empty()) return hints.wmInstance;
  std::string program = executableName(hints.pid);
  if (!program.empty()) return program;
  return hints.pid > 0 ? processName(hints.pid) : "";
}

}  // namespace zandrel::linux
