#pragma once

#include <string>

namespace zandrel {

// Opening a shared library or one of our modules, and finding what it exports: the one place that
// calls dlopen and dlsym and says why a library could not be had. Libraries opened here stay loaded
// for the life of the process: those we load keep threads and static state that outlive any object
// made from them.

// How a file is opened; a library whose start-up reads the environment is given an opener of its own.
// Returns nullptr with dlerror() set on failure.
using LibraryOpener = void* (*)(const std::string& file);

// dlopen with every symbol bound now and none shared with later libraries.
void* openLocal(const std::string& file);

// Opens a library by soname (looked up as the dynamic loader would) or by path. Throws
// std::runtime_error "<what> could not be loaded: <the loader's reason>".
void* openLibrary(const std::string& what, const std::string& file, LibraryOpener open = openLocal);

// A symbol of an open library. Throws std::runtime_error "<what> (<file>) has no <name>".
void* librarySymbol(void* library, const std::string& what, const std::string& file, const char* name);

}  // namespace zandrel
