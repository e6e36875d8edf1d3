#include "platform/linux/wayland/ipc_json.h"

namespace zandrel::linux::wayland {

std::string jsonText(const nlohmann::json& node, const char* key) {
  auto found = node.find(key);
  return found != node.end() && found->is_string() ? found->get<std::string>() : std::string();
}

double jsonNumber(const nlohmann::json& node, const char* key) {
  auto found = node.find(key);
  return found != node.end() && found->is_number() ? found->get<double>() : 0;
}

bool jsonFlag(const nlohmann::json& node, const char* key) {
  auto found = node.find(key);
  return found != node.end() && found->is_boolean() && found->get<bool>();
}

int32_t jsonPid(const nlohmann::json& node, const char* key) {
  auto found = node.find(key);
  if (found == node.end() || !found->is_number_integer()) return 0;
  int64_t pid = found->get<int64_t>();
  return pid > 0 && pid <= INT32_MAX ? static_cast<int32_t>(pid) : 0;
}

}  // namespace zandrel::linux::wayland
