#include "platform/linux/wayland/sway_ipc.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/linux/wayland/ipc_json.h"

namespace zandrel::linux::wayland {

namespace {

using nlohmann::json;

constexpr std::string_view kMagic = "i3-ipc";
constexpr size_t kHeaderSize = kMagic.size() + 2 * sizeof(uint32_t);
// A whole tree of hundreds of views is well under a megabyte; a length past this is not sway talking.
constexpr uint32_t kMaxReply = 64u << 20;

std::optional<Rect> rect(const json& node, const char* key) {
  auto found = node.find(key);
  if (found == node.end() || !found->is_object()) return std::nullopt;
  return Rect{jsonNumber(*found, "x"), jsonNumber(*found, "y"), jsonNumber(*found, "width"),
              jsonNumber(*found, "height")};
}

// Container ids are integers; anything else reads as absent and matches nothing.
std::optional<int64_t> idOf(const json& node) {
  auto found = node.find("id");
  if (found == node.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<int64_t>();
}

const json* children(const json& node, const char* key) {
  auto found = node.find(key);
  return found != node.end() && found->is_array() ? &*found : nullptr;
}

// A view is a container that holds a client: sway gives only those a shell.
bool isView(const json& node) {
  std::string type = jsonText(node, "type");
  return node.contains("shell") && (type == "con" || type == "floating_con") && idOf(node);
}

// The title bars sit above `rect`: one for a view alone or in tabs, one per sibling in a stack.
CompositorView view(const json& node, const json& parent) {
  CompositorView out;
  out.id = std::to_string(*idOf(node));
  out.appId = jsonText(node, "app_id");
  if (out.appId.empty()) {
    auto properties = node.find("window_properties");
    if (properties != node.end() && properties->is_object()) out.appId = jsonText(*properties, "class");
  }
  out.title = jsonText(node, "name");
  out.pid = jsonPid(node, "pid");
  out.focused = jsonFlag(node, "focused");
  out.visible = jsonFlag(node, "visible");
  std::optional<Rect> box = rect(node, "rect"), deco = rect(node, "deco_rect"), window = rect(node, "window_rect");
  if (!box) return out;
  double titles = deco ? deco->height : 0;
  const json* siblings = children(parent, jsonText(node, "type") == "floating_con" ? "floating_nodes" : "nodes");
  if (jsonText(parent, "layout") == "stacked" && siblings) titles *= static_cast<double>(siblings->size());
  out.frame = Rect{box->x, box->y - titles, box->width, box->height + titles};
  if (window) out.client = Rect{box->x + window->x, box->y + window->y, window->width, window->height};
  return out;
}

// Children in the order of the node's focus list (most recent first), then any it does not name.
std::vector<const json*> byFocus(const json& node) {
  std::vector<const json*> all;
  for (const char* key : {"nodes", "floating_nodes"}) {
    if (const json* list = children(node, key)) {
      for (const json& child : *list) all.push_back(&child);
    }
  }
  std::vector<const json*> ordered;
  auto focus = node.find("focus");
  if (focus != node.end() && focus->is_array()) {
    for (const json& id : *focus) {
      auto match = std::find_if(all.begin(), all.end(), [&](const json* c) {
        return c && id.is_number_integer() && idOf(*c) == id.get<int64_t>();
      });
      if (match != all.end() && *match) ordered.push_back(std::exchange(*match, nullptr));
    }
  }
  std::copy_if(all.begin(), all.end(), std::back_inserter(ordered), [](const json* c) { return c != nullptr; });
  return ordered;
}

// Depth-first in focus order; the tree is bounded in depth by sway's nesting of containers.
void collect(const json& node, const json& parent, std::vector<CompositorView>& out, int depth) {
  if (!node.is_object() || depth > 64) return;
  if (isView(node)) {
    out.push_back(view(node, parent));
    return;
  }
  for (const json* child : byFocus(node)) collect(*child, node, out, depth + 1);
}

}  // namespace

std::string swayFrame(SwayMessage type, std::string_view payload) {
  std::string frame(kMagic);
  uint32_t header[2] = {static_cast<uint32_t>(payload.size()), static_cast<uint32_t>(type)};
  frame.append(reinterpret_cast<const char*>(header), sizeof(header));
  frame.append(payload);
  return frame;
}

std::optional<std::vector<CompositorView>> swayViews(std::string_view treeJson) {
  json tree = json::parse(treeJson, nullptr, false);
  if (!tree.is_object() || jsonText(tree, "type") != "root") return std::nullopt;
  std::vector<CompositorView> views;
  collect(tree, json::object(), views, 0);
  return views;
}

bool swayCommandsSucceeded(std::string_view replyJson) {
  json reply = json::parse(replyJson, nullptr, false);
  if (!reply.is_array() || reply.empty()) return false;
  return std::all_of(reply.begin(), reply.end(),
                     [](const json& result) { return result.is_object() && jsonFlag(result, "success"); });
}

SwayIpc::SwayIpc(std::string socketPath, std::chrono::milliseconds timeout)
    : path_(std::move(socketPath)), timeout_(timeout) {}

std::optional<std::string> SwayIpc::request(SwayMessage type, std::string_view payload) {
  Deadline deadline = std::chrono::steady_clock::now() + timeout_;
  if (!socket_) socket_ = UnixSocket::connect(path_, deadline);
  if (!socket_) return std::nullopt;
  char header[kHeaderSize];
  uint32_t length = 0, replyType = 0;
  bool answered = socket_->sendAll(swayFrame(type, payload), deadline) &&
                  socket_->receiveExactly(header, sizeof(header), deadline) &&
                  std::string_view(header, kMagic.size()) == kMagic;
  if (answered) {
    std::memcpy(&length, header + kMagic.size(), sizeof(length));
    std::memcpy(&replyType, header + kMagic.size() + sizeof(length), sizeof(replyType));
    answered = replyType == static_cast<uint32_t>(type) && length <= kMaxReply;
  }
  std::string reply(answered ? length : 0, '\0');
  if (answered && socket_->receiveExactly(reply.data(), reply.size(), deadline)) return reply;
  socket_.reset();
  return std::nullopt;
}

std::optional<std::vector<CompositorView>> SwayIpc::views() {
  std::optional<std::string> tree = request(SwayMessage::GetTree, "");
  return tree ? swayViews(*tree) : std::nullopt;
}

bool SwayIpc::focus(const std::string& id) {
  bool containerId = !id.empty() && id.size() <= 19 && std::all_of(id.begin(), id.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (!containerId) return false;
  std::optional<std::string> reply = request(SwayMessage::RunCommand, "[con_id=" + id + "] focus");
  return reply && swayCommandsSucceeded(*reply);
}

}  // namespace zandrel::linux::wayland
