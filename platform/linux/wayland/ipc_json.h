#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace zandrel::linux::wayland {

// Readers of a compositor's JSON replies that never throw: a field that is missing or of another
// type reads as empty, 0 or false, so that an unexpected reply costs a fact, never the request.
std::string jsonText(const nlohmann::json& node, const char* key);
double jsonNumber(const nlohmann::json& node, const char* key);
bool jsonFlag(const nlohmann::json& node, const char* key);
// A process id, or 0 when the field holds nothing a pid could be.
int32_t jsonPid(const nlohmann::json& node, const char* key);

}  // namespace zandrel::linux::wayland
