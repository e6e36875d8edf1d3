#pragma once

#include <cstdlib>
#include <memory>

namespace zandrel::linux::x11 {

// xcb hands out every reply (and error) malloc'ed for the caller to free; this frees it when it goes
// out of scope. A null reply, which xcb gives on an error or a lost connection, holds nothing.
struct FreeXReply {
  void operator()(void* reply) const { std::free(reply); }
};

template <typename T>
using XReply = std::unique_ptr<T, FreeXReply>;

template <typename T>
XReply<T> xreply(T* raw) {
  return XReply<T>(raw);
}

}  // namespace zandrel::linux::x11
