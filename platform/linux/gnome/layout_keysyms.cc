#include "platform/linux/gnome/layout_keysyms.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>

namespace zandrel::linux::gnome {

std::set<uint32_t> keysymsOfKeymap(const std::string& keymapText) {
  std::set<uint32_t> syms;
  xkb_context* context = xkb_context_new(
      static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (!context) return syms;
  xkb_keymap* keymap =
      xkb_keymap_new_from_string(context, keymapText.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap) {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
      for (xkb_level_index_t level = 0, levels = xkb_keymap_num_levels_for_key(keymap, code, 0); level < levels;
           ++level) {
        const xkb_keysym_t* found = nullptr;
        int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &found);
        for (int i = 0; i < count; ++i) syms.insert(found[i]);
      }
    }
    xkb_keymap_unref(keymap);
  }
  xkb_context_unref(context);
  return syms;
}

struct LayoutKeysyms::State {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  bool haveKeymap = false;
  std::set<uint32_t> syms;
  bool failed = false;
};

namespace {

using State = LayoutKeysyms::State;

void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  auto* state = static_cast<State*>(data);
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      std::string text(static_cast<const char*>(mapped), strnlen(static_cast<const char*>(mapped), size));
      munmap(mapped, size);
      state->syms = keysymsOfKeymap(text);
      state->haveKeymap = !state->syms.empty();
    }
  }
  close(fd);
}
void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void repeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboard = {keymap, enter, leave, key, modifiers, repeat};

void capabilities(void* data, wl_seat* seat, uint32_t caps) {
  auto* state = static_cast<State*>(data);
  if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !state->keyboard) {
    state->keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(state->keyboard, &kKeyboard, state);
  }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeat = {capabilities, seatName};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* state = static_cast<State*>(data);
  if (!state->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
    state->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5));
    wl_seat_add_listener(state->seat, &kSeat, state);
  }
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {global, globalRemove};

void drop(State& state) {
  if (state.keyboard) wl_keyboard_destroy(state.keyboard);
  if (state.seat) wl_seat_destroy(state.seat);
  if (state.registry) wl_registry_destroy(state.registry);
  if (state.display) wl_display_disconnect(state.display);
  state = State{};
}

}  // namespace

LayoutKeysyms::LayoutKeysyms() : state_(std::make_unique<State>()) {}

LayoutKeysyms::~LayoutKeysyms() { drop(*state_); }

bool LayoutKeysyms::connect() {
  if (state_->display && wl_display_get_error(state_->display) == 0) return true;
  drop(*state_);
  state_->display = wl_display_connect(nullptr);
  if (!state_->display) return false;
  state_->registry = wl_display_get_registry(state_->display);
  wl_registry_add_listener(state_->registry, &kRegistry, state_.get());
  // The registry, then the seat's capabilities, then the keyboard's keymap.
  for (int i = 0; i < 3 && !state_->haveKeymap; ++i) {
    if (wl_display_roundtrip(state_->display) < 0) return false;
  }
  return true;
}

std::optional<bool> LayoutKeysyms::has(uint32_t keysym) {
  if (!connect()) return std::nullopt;
  // Takes in a keymap sent since the last look (the user switched layouts), without waiting.
  wl_display_flush(state_->display);
  if (wl_display_prepare_read(state_->display) == 0) {
    pollfd fd{wl_display_get_fd(state_->display), POLLIN, 0};
    if (poll(&fd, 1, 0) > 0) {
      wl_display_read_events(state_->display);
    } else {
      wl_display_cancel_read(state_->display);
    }
  }
  wl_display_dispatch_pending(state_->display);
  if (!state_->haveKeymap) return std::nullopt;
  return state_->syms.count(keysym) > 0;
}

}  // namespace zandrel::linux::gnome
