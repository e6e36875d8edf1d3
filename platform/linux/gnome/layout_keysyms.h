#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

struct wl_display;

namespace zandrel::linux::gnome {

// The keysyms of a keymap in XKB's text format, in its first layout (group), every key and level.
std::set<uint32_t> keysymsOfKeymap(const std::string& keymapText);

// The keysyms of the keyboard layout Mutter types with: the keymap it hands its Wayland clients
// (wl_keyboard's keymap event, sent again when the layout changes). Read over a connection of its own
// to WAYLAND_DISPLAY, kept open; nothing when the compositor does not answer.
class LayoutKeysyms {
public:
  LayoutKeysyms();
  ~LayoutKeysyms();
  LayoutKeysyms(const LayoutKeysyms&) = delete;
  LayoutKeysyms& operator=(const LayoutKeysyms&) = delete;

  // Whether the current layout has the keysym; nullopt when the layout cannot be read.
  std::optional<bool> has(uint32_t keysym);

  struct State;

private:
  bool connect();
  std::unique_ptr<State> state_;
};

}  // namespace zandrel::linux::gnome
