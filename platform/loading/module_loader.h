#pragma once

#include <string>

#include "platform/loading/shared_library.h"

namespace zandrel {

// The folder of the running executable; "." when it cannot be read.
std::string executableDirectory();

// Where the modules are: the package's private library folder relative to the executable's folder
// (bin/../lib/<multiarch>/zandrel) when it exists, else the executable's own folder (a build tree).
std::string moduleDirectory();

// What it takes to find one of the server's modules and the one symbol it exports.
struct ModuleInfo {
  const char* what;     // names it in error sentences: "The text recognizer"
  const char* file;     // its file name: "zandrel-desk-ocr.so"
  const char* factory;  // the symbol to look up
  LibraryOpener open = openLocal;
};

// Loads the module from `directory` (moduleDirectory() when empty) and returns its factory symbol; the
// module stays loaded. Throws std::runtime_error naming the module, its path and the reason when the
// file cannot be loaded or lacks the symbol. Callers that share a module from several threads
// serialise their calls.
void* loadModuleFactory(const ModuleInfo& info, const std::string& directory);

}  // namespace zandrel
