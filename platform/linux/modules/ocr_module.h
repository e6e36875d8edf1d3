#pragma once

#include "platform/text_recognizer.h"

// What the recognizer module exports, for the loader (tesseract_loader.cc) and the module alike.
namespace zandrel::linux {

// The module's file name; it is installed beside the zandrel-desk executable.
inline constexpr const char* kRecognizerModule = "zandrel-desk-ocr.so";
// The one symbol the loader looks up: makes a recognizer the caller owns.
inline constexpr const char* kRecognizerFactory = "zandrelMakeTextRecognizer";
using RecognizerFactory = TextRecognizer* (*)();

}  // namespace zandrel::linux

extern "C" zandrel::TextRecognizer* zandrelMakeTextRecognizer();
