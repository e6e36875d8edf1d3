#include "platform/loading/module_loader.h"

#include <unistd.h>

namespace zandrel {

std::string executableDirectory() {
  std::string path(4096, '\0');
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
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

void* loadModuleFactory(const ModuleInfo& info, const std::string& directory) {
  std::string path = (directory.empty() ? moduleDirectory() : directory) + "/" + info.file;
  return librarySymbol(openLibrary(info.what, path, info.open), info.what, path, info.factory);
}

}  // namespace zandrel
