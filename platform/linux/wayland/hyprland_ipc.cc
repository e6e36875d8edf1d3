#include "platform/linux/wayland/hyprland_ipc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <utility>

#include "platform/linux/wayland/ipc_json.h"
#include "platform/linux/wayland/unix_socket.h"

namespace zandrel::linux::wayland {

namespace {

using nlohmann::json;

// Replies carry every client's properties: a few kilobytes each.
constexpr size_t kMaxReply = 64u << 20;

std::optional<int64_t> workspaceId(const json& node, const char* key) {
  auto found = node.find(key);
  if (found == node.end() || !found->is_object()) return std::nullopt;
  auto id = found->find("id");
  if (id == found->end() || !id->is_number_integer()) return std::nullopt;
  return id->get<int64_t>();
}

std::optional<std::pair<double, double>> pair(const json& node, const char* key) {
  auto found = node.find(key);
  if (found == node.end() || !found->is_array() || found->size() != 2) return std::nullopt;
  if (!(*found)[0].is_number() || !(*found)[1].is_number()) return std::nullopt;
  return std::pair{(*found)[0].get<double>(), (*found)[1].get<double>()};
}

// The workspaces on screen: each monitor's active one and its open special one (id 0 when closed).
std::set<int64_t> shownWorkspaces(const json& monitors) {
  std::set<int64_t> shown;
  for (const json& monitor : monitors) {
    if (!monitor.is_object()) continue;
    for (const char* key : {"activeWorkspace", "specialWorkspace"}) {
      std::optional<int64_t> id = workspaceId(monitor, key);
      if (id && *id != 0) shown.insert(*id);
    }
  }
  return shown;
}

CompositorView view(const json& client, const std::set<int64_t>& shown, const std::string& active) {
  CompositorView out;
  out.id = jsonText(client, "address");
  out.appId = jsonText(client, "class");
  out.title = jsonText(client, "title");
  out.pid = jsonPid(client, "pid");
  std::optional<int64_t> workspace = workspaceId(client, "workspace");
  out.visible = jsonFlag(client, "mapped") && !jsonFlag(client, "hidden") && workspace && shown.contains(*workspace);
  out.focused = !active.empty() && out.id == active;
  auto at = pair(client, "at"), size = pair(client, "size");
  // Hyprland draws borders outside the window's geometry and has no title bars of its own.
  if (at && size) out.frame = out.client = Rect{at->first, at->second, size->first, size->second};
  return out;
}

// Never focused (-1) sorts after every focus history position.
int64_t historyRank(const json& client) {
  auto found = client.find("focusHistoryID");
  if (found == client.end() || !found->is_number_integer() || found->get<int64_t>() < 0) return INT64_MAX;
  return found->get<int64_t>();
}

bool isAddress(const std::string& id) {
  return id.size() > 2 && id.size() <= 18 && id.starts_with("0x") &&
         std::all_of(id.begin() + 2, id.end(), [](unsigned char c) { return std::isxdigit(c); });
}

}  // namespace

std::optional<std::vector<CompositorView>> hyprlandViews(std::string_view clientsJson, std::string_view monitorsJson,
                                                         std::string_view activeWindowJson) {
  json clients = json::parse(clientsJson, nullptr, false);
  json monitors = json::parse(monitorsJson, nullptr, false);
  json active = json::parse(activeWindowJson, nullptr, false);
  if (!clients.is_array() || !monitors.is_array() || !active.is_object()) return std::nullopt;
  std::vector<const json*> ordered;
  for (const json& client : clients) {
    if (client.is_object() && isAddress(jsonText(client, "address"))) ordered.push_back(&client);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const json* a, const json* b) { return historyRank(*a) < historyRank(*b); });
  std::set<int64_t> shown = shownWorkspaces(monitors);
  std::string activeAddress = jsonText(active, "address");
  std::vector<CompositorView> views;
  for (const json* client : ordered) views.push_back(view(*client, shown, activeAddress));
  return views;
}

HyprlandIpc::HyprlandIpc(std::string socketPath, std::chrono::milliseconds timeout)
    : path_(std::move(socketPath)), timeout_(timeout) {}

std::optional<std::string> HyprlandIpc::request(std::string_view command) {
  Deadline deadline = std::chrono::steady_clock::now() + timeout_;
  std::optional<UnixSocket> socket = UnixSocket::connect(path_, deadline);
  if (!socket || !socket->sendAll(command, deadline)) return std::nullopt;
  return socket->receiveUntilClosed(kMaxReply, deadline);
}

std::optional<std::vector<CompositorView>> HyprlandIpc::views() {
  std::optional<std::string> clients = request("j/clients");
  std::optional<std::string> monitors = clients ? request("j/monitors") : std::nullopt;
  std::optional<std::string> active = monitors ? request("j/activewindow") : std::nullopt;
  if (!active) return std::nullopt;
  return hyprlandViews(*clients, *monitors, *active);
}

bool HyprlandIpc::focus(const std::string& id) {
  if (!isAddress(id)) return false;
  std::optional<std::string> reply = request("dispatch focuswindow address:" + id);
  return reply && *reply == "ok";
}

std::string hyprlandSocketPath(const std::string& runtimeDir, const std::string& signature) {
  struct stat info {};
  bool runtimeHypr = !runtimeDir.empty() && ::stat((runtimeDir + "/hypr").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return (runtimeHypr ? runtimeDir : std::string("/tmp")) + "/hypr/" + signature + "/.socket.sock";
}

}  // namespace zandrel::linux::wayland
