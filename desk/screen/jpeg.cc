/*
 * Encodes a 32-bit picture through TurboJPEG into a buffer the library allocates, then copies that
 * buffer into a vector for the caller.
 */
#include "desk/screen/jpeg.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "desk/screen/image_libraries.h"

namespace zandrel {

std::optional<std::vector<uint8_t>> jpeg(const PixelBuffer& image, double quality) {
  if (image.empty() || !std::isfinite(quality)) return std::nullopt;
  const JpegLibrary& tj = jpegLibrary();
  // The finite check must come first, since clamp lets NaN through and casting NaN to int is
  // undefined. Quality 0 gives level 1, 0.456 gives 46.
  int level = static_cast<int>(std::clamp(std::round(quality * 100), 1.0, 100.0));
  std::unique_ptr<void, int (*)(tjhandle)> encoder(tj.initCompress(), tj.destroy);
  if (!encoder) return std::nullopt;
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  // 4:2:0 chroma: at these qualities 4:4:4 measured about 50 % slower and 20 % larger, for colour
  // edges the bot hardly needs.
  int failed = tj.compress2(encoder.get(), image.data(), image.width(), static_cast<int>(image.stride()),
                            image.height(), TJPF_BGRX, &bytes, &size, TJSAMP_420, level, 0);
  // Owned before the result is checked, so a buffer left by a failed call is released too.
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(bytes, tj.free);
  if (failed || !bytes) return std::nullopt;
  return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace zandrel
