#pragma once

#include <memory>
#include <string>

#include "platform/text_recognizer.h"

namespace zandrel::linux {

// The text recognizer of the tool server: loads the recognizer module from the module folder on the
// first recognition and hands every call to it. Nothing of the engine is mapped before that call.
class LoadedTextRecognizer : public TextRecognizer {
public:
  // moduleDirectory empty means moduleDirectory() of module_loader.h.
  explicit LoadedTextRecognizer(std::string moduleDirectory = "");
  ~LoadedTextRecognizer() override;
  LoadedTextRecognizer(const LoadedTextRecognizer&) = delete;
  LoadedTextRecognizer& operator=(const LoadedTextRecognizer&) = delete;

  // Throws std::runtime_error, naming the module, when it cannot be loaded.
  std::optional<Recognition> recognize(const std::string& path) override;

private:
  TextRecognizer& loaded();
  std::string moduleDirectory_;
  std::unique_ptr<TextRecognizer> recognizer_;
};

}  // namespace zandrel::linux
