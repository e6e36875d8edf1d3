// The text recognizer as a module that the tool server loads on its first "ocr": Tesseract, Leptonica,
// the OpenMP runtime and what they pull in (some forty libraries) cost a server that never reads
// text nothing at start-up.

#include "platform/linux/modules/ocr_module.h"

#include "platform/linux/ocr/tesseract_recognizer.h"

extern "C" zandrel::TextRecognizer* zandrelMakeTextRecognizer() {
  return new zandrel::linux::ocr::TesseractRecognizer();
}
