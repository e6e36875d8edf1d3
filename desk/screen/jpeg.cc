#include "desk/screen/jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zandrel {

std::optional<std::vector<uint8_t>> jpeg(const PixelBuffer& image, double quality) {
  if (image.empty() || !std::isfinite(quality)) return std::nullopt;
  int level = static_cast<int>(std::clamp(std::round(quality * 100), 1.0, 100.0));
  std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
  if (!encoder) return std::nullopt;
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  // 4:2:0 chroma: at these qualities 4:4:4 measured about 50 % slower and 20 % larger, for colour
  // edges the bot hardly needs.
  int failed = tjCompress2(encoder.get(), image.data(), image.width(), static_cast<int>(image.stride()),
                           image.height(), TJPF_BGRX, &bytes, &size, TJSAMP_420, level, 0);
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(bytes, tjFree);
  if (failed || !bytes) return std::nullopt;
  return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace zandrel
