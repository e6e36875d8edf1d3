#include "platform/loading/lazy_library.h"

#include "platform/loading/shared_library.h"

namespace zandrel {

LazyLibrary::LazyLibrary(std::string what, std::string soname) : what_(std::move(what)), soname_(std::move(soname)) {}

bool LazyLibrary::loaded() const {
  std::lock_guard lock(mutex_);
  return handle_ != nullptr;
}

void* LazyLibrary::symbol(const char* name) {
  std::lock_guard lock(mutex_);
  if (!handle_) handle_ = openLibrary(what_, soname_);
  return librarySymbol(handle_, what_, soname_, name);
}

}  // namespace zandrel
