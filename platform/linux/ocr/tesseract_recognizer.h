#pragma once

#include <memory>
#include <vector>

#include "platform/text_recognizer.h"

namespace tesseract {
class TessBaseAPI;
}

namespace zandrel::linux::ocr {

// Text recognition with Tesseract's English LSTM model. Pictures are read with Leptonica, turned grey,
// cut into overlapping horizontal bands and read in parallel, one engine per worker; each band loses
// its blank margins, has light-on-dark text turned dark on light and is enlarged before recognition
// (UI text is small), and every box is given back in the pixels of the picture as it was read. Engines are made on first use and kept, so later calls start
// warm. One call at a time: engines are not shared between threads, and a call uses them all.
class TesseractRecognizer : public TextRecognizer {
public:
  // workers 0 means one per core, up to four.
  explicit TesseractRecognizer(unsigned workers = 0);
  ~TesseractRecognizer() override;
  TesseractRecognizer(const TesseractRecognizer&) = delete;
  TesseractRecognizer& operator=(const TesseractRecognizer&) = delete;

  std::optional<Recognition> recognize(const std::string& path) override;

private:
  std::vector<std::unique_ptr<tesseract::TessBaseAPI>> engines_;
};

}  // namespace zandrel::linux::ocr
