#include "platform/loading/lazy_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace zandrel {

LazyLibrary::LazyLibrary(std::string what, std::string soname) : what_(std::move(what)), soname_(std::move(soname)) {}

bool LazyLibrary::loaded() const {
  std::lock_guard lock(mutex_);
  return handle_ != nullptr;
}

void* LazyLibrary::symbol(const char* name) {
  std::lock_guard lock(mutex_);
  // dlerror() is per thread, and the lock keeps another lookup of this library from clearing it
  // between the failing call and the read.
  if (!handle_) {
    handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = dlerror();
      throw std::runtime_error("The " + what_ + " could not be loaded: " + (why ? why : soname_));
    }
  }
  dlerror();
  void* found = dlsym(handle_, name);
  if (!found) {
    const char* why = dlerror();
    throw std::runtime_error("The " + what_ + " (" + soname_ + ") has no " + name + (why ? std::string(": ") + why : ""));
  }
  return found;
}

}  // namespace zandrel
