/*
 * Turns delivered images back into pixels and compares colours. Both decoders fill the same
 * Decoded, with an empty optional for bytes they cannot read; resultImage() chains unbase64() and
 * decodeJpeg() to go from a JSON result to pixels. JPEG is lossy, so its colours are compared
 * through near(), while firstQuantiser() reads the compression quality from the bytes without
 * decoding.
 */
#pragma once

// Decoding for the tests: pictures are checked by their pixels, as the bot and the OCR tool see them.

#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desk/base/json.h"

namespace zandrel::testing_images {

// Three bytes per pixel, rows without padding. at() gives 0xRRGGBB and does not check its
// coordinates.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
};

inline std::optional<Decoded> decodeJpeg(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  // The header is read first because its size determines the buffer; a nonzero return means
  // failure.
  if (tjDecompressHeader3(decoder.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colourspace)) {
    return std::nullopt;
  }
  Decoded out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  if (tjDecompress2(decoder.get(), bytes.data(), bytes.size(), out.rgb.data(), width, 0, height, TJPF_RGB, 0)) {
    return std::nullopt;
  }
  return out;
}

inline std::optional<Decoded> decodePng(const std::vector<uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from the format.
  image.format = PNG_FORMAT_RGB;
  Decoded out{static_cast<int>(image.width), static_cast<int>(image.height),
              std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return std::nullopt;
  return out;
}

inline std::vector<uint8_t> unbase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
          : c == '+' ? 62 : c == '/' ? 63 : -1;
    // Skips characters outside the alphabet, the "=" padding included.
    if (v < 0) continue;
    bits = bits << 6 | static_cast<uint32_t>(v);
    // Each character adds six bits, and a byte leaves once eight are waiting. "TW" is 19 and 22,
    // together 1238; shifted right by the 4 left over, that is 77, "M". Older bits above the byte
    // fall away in the cast.
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return out;
}

// The delivered image of an image result.
inline Decoded resultImage(const Json& result) {
  return decodeJpeg(unbase64(result["image"].get<std::string>())).value_or(Decoded{});
}

// The first entry of the JPEG's first quantisation table: 9 at quality 72 and 5 at quality 85 for
// the standard luminance table.
inline int firstQuantiser(const std::vector<uint8_t>& jpeg) {
  for (size_t i = 2; i + 5 < jpeg.size(); ++i) {
    // After the two marker bytes come two of length and one for precision and table number, so the
    // first entry is at offset 5.
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xdb) return jpeg[i + 5];
  }
  return -1;
}

// Each channel within tolerance.
inline bool near(uint32_t a, uint32_t b, int tolerance) {
  // Compared channel by channel, since a difference of 1 in red would be 65536 in the whole
  // number.
  for (int shift : {16, 8, 0}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > tolerance) {
      return false;
    }
  }
  return true;
}

}  // namespace zandrel::testing_images
