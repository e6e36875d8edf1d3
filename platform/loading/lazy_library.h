#pragma once

#include <mutex>
#include <string>

namespace zandrel {

// A shared library opened when one of its functions is first wanted rather than when the program
// starts: every library the program is linked with is loaded and relocated before main(), and most
// requests never need most of them. The library is looked up by its soname, as the dynamic loader
// would, and stays loaded for the life of the process. Safe to use from several threads.
//
//   static LazyLibrary library("The JPEG library", "libturbojpeg.so.0");
//   static const auto compress = ZANDREL_LAZY_FUNCTION(library, tjCompress2);
//
// decltype of a declared function names its type without referring to it, so the program keeps no
// link-time reference to the library.
class LazyLibrary {
public:
  // what names the library in error sentences: "The JPEG library" (could not be loaded: ...).
  LazyLibrary(std::string what, std::string soname);
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // The named function. Throws std::runtime_error, saying which library and why, when the library
  // cannot be loaded or lacks the function.
  template <typename Function>
  Function function(const char* name) {
    return reinterpret_cast<Function>(symbol(name));
  }

  // Whether the library is loaded now (for tests: start-up must not have loaded it).
  bool loaded() const;

private:
  void* symbol(const char* name);

  std::string what_;
  std::string soname_;
  mutable std::mutex mutex_;
  void* handle_ = nullptr;
};

}  // namespace zandrel

// The function `name` of a LazyLibrary, typed as its header declares it. The name passes through the
// preprocessor before it becomes a string, so where a library's header renames its functions with
// macros (ICU appends its version: ubrk_open is ubrk_open_72) the library is asked for the name it
// really exports.
#define ZANDREL_LAZY_NAME(name) ZANDREL_LAZY_STRING(name)
#define ZANDREL_LAZY_STRING(name) #name
#define ZANDREL_LAZY_FUNCTION(library, name) (library).function<decltype(&name)>(ZANDREL_LAZY_NAME(name))
