#pragma once

#include <string>

namespace zandrel::linux_x11 {

// The folder of the running executable; "." when it cannot be read.
std::string executableDirectory();

// Where the modules are: the package's private library folder relative to the executable's folder
// (bin/../lib/<multiarch>/zandrel) when it exists, else the executable's own folder (a build tree).
std::string moduleDirectory();

// Opens a module with dlopen (RTLD_NOW | RTLD_LOCAL); nullptr on failure, with dlerror() set.
void* openModuleFile(const std::string& path);

// What it takes to find one of the server's modules and the one symbol it exports.
struct ModuleInfo {
  const char* what;     // names it in error sentences: "The text recognizer"
  const char* file;     // its file name: "zandrel-desk-ocr.so"
  const char* factory;  // the symbol to look up
  // How to open the file; a module whose libraries read the environment when they load sets it up here.
  void* (*open)(const std::string& path) = openModuleFile;
};

// Loads the module from `directory` (moduleDirectory() when empty) and returns its factory symbol. The
// module stays loaded for the life of the process: its libraries keep threads and static state that
// outlive any object it made. Throws std::runtime_error naming the module and the reason when the file
// cannot be loaded or lacks the symbol. Not for signal handlers; callers that share a module from
// several threads serialise their calls.
void* loadModuleFactory(const ModuleInfo& info, const std::string& directory);

}  // namespace zandrel::linux_x11
