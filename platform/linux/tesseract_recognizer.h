#pragma once

#include <memory>

#include "platform/recognizer.h"

namespace tesseract {
class TessBaseAPI;
}

namespace zandrel::linux_x11 {

// Text recognition with Tesseract's English LSTM model. One engine is made on first use and kept;
// it is not thread-safe, so it is used on the main thread only. Pictures are read with Leptonica,
// turned grey and enlarged before recognition (UI text is small), and every box is given back in
// the pixels of the picture as it was read.
class TesseractRecognizer : public Recognizer {
public:
  TesseractRecognizer();
  ~TesseractRecognizer() override;
  TesseractRecognizer(const TesseractRecognizer&) = delete;
  TesseractRecognizer& operator=(const TesseractRecognizer&) = delete;

  std::optional<Recognition> recognize(const std::string& path) override;

private:
  tesseract::TessBaseAPI& engine();
  std::unique_ptr<tesseract::TessBaseAPI> engine_;
};

}  // namespace zandrel::linux_x11
