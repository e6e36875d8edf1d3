#include "platform/linux/modules/ocr_loader.h"

#include <cstdlib>

#include "platform/loading/module_loader.h"
#include "platform/linux/modules/ocr_module.h"

namespace zandrel::linux {

namespace {

// Tesseract runs its networks with OpenMP, whose runtime reads its thread limit once, when it is
// loaded, and ignores later changes. Its threads wait for each other by spinning, so as soon as
// anything else wants the cores they steal time from each other: on two busy cores a screen took
// 1.2 s with one thread, 3.9 s with two passive ones and 18 s with two spinning ones. The recognizer
// spreads its work over the cores itself, one engine per worker, so each engine gets one thread. The
// limit is in the environment only while the module loads, so programs started later never inherit
// it; a limit the user set is left alone.
void* openWithOneOpenMpThread(const std::string& path) {
  constexpr const char* kLimit = "OMP_THREAD_LIMIT";
  bool ownLimit = std::getenv(kLimit) == nullptr;
  if (ownLimit) setenv(kLimit, "1", 1);
  void* module = openLocal(path);
  if (ownLimit) unsetenv(kLimit);
  return module;
}

}  // namespace

LoadedTextRecognizer::LoadedTextRecognizer(std::string moduleDirectory)
    : moduleDirectory_(std::move(moduleDirectory)) {}

// The module stays loaded: the OpenMP runtime's threads and Tesseract's statics outlive any one
// recognizer, and unloading them under a live process is not safe.
LoadedTextRecognizer::~LoadedTextRecognizer() = default;

TextRecognizer& LoadedTextRecognizer::loaded() {
  if (recognizer_) return *recognizer_;
  static constexpr ModuleInfo kModule{"The text recognizer", kRecognizerModule, kRecognizerFactory,
                                    openWithOneOpenMpThread};
  auto make = reinterpret_cast<RecognizerFactory>(loadModuleFactory(kModule, moduleDirectory_));
  recognizer_.reset(make());
  return *recognizer_;
}

std::optional<Recognition> LoadedTextRecognizer::recognize(const std::string& path) { return loaded().recognize(path); }

}  // namespace zandrel::linux
