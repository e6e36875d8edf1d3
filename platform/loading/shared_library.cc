#include "platform/loading/shared_library.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>

namespace zandrel {

namespace {

// dlerror() keeps one message per thread, cleared by the next dl call; the lock keeps another
// lookup on this thread's behalf from clearing it between a failing call and its read.
std::mutex& dlMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

void* openLocal(const std::string& file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* openLibrary(const std::string& what, const std::string& file, LibraryOpener open) {
  std::lock_guard lock(dlMutex());
  void* library = open(file);
  if (!library) {
    const char* why = dlerror();
    throw std::runtime_error(what + " could not be loaded: " + (why ? why : file));
  }
  return library;
}

void* librarySymbol(void* library, const std::string& what, const std::string& file, const char* name) {
  std::lock_guard lock(dlMutex());
  dlerror();
  void* found = dlsym(library, name);
  if (!found) {
    const char* why = dlerror();
    throw std::runtime_error(what + " (" + file + ") has no " + name + (why ? std::string(": ") + why : ""));
  }
  return found;
}

}  // namespace zandrel
