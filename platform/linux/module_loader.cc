#include "platform/linux/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <stdexcept>

namespace zandrel::linux_x11 {

std::string executableDirectory() {
  std::string path(4096, '\0');
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long target without an error, so a completely filled buffer counts as
  // unreadable.
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return ".";
  path.resize(static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string moduleDirectory() {
  std::string beside = executableDirectory();
#ifdef ZANDREL_MODULES_FROM_BINDIR
  std::string installed = beside + "/" + ZANDREL_MODULES_FROM_BINDIR;
  if (access(installed.c_str(), F_OK) == 0) return installed;
#endif
  return beside;
}

void* openModuleFile(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* loadModuleFactory(const ModuleInfo& info, const std::string& directory) {
  std::string path = (directory.empty() ? moduleDirectory() : directory) + "/" + info.file;
  std::string failed = std::string(info.what) + " could not be loaded from " + path + ": ";
  void* module = info.open(path);
  if (!module) {
    const char* why = dlerror();
    throw std::runtime_error(failed + (why ? why : "unknown"));
  }
  void* factory = dlsym(module, info.factory);
  if (!factory) throw std::runtime_error(failed + "it has no " + info.factory);
  return factory;
}

}  // namespace zandrel::linux_x11
