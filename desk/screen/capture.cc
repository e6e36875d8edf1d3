#include "desk/screen/capture.h"

#include <cmath>
#include <future>
#include <span>

#include "desk/base/target_error.h"
#include "desk/screen/base64.h"
#include "desk/screen/image_libraries.h"
#include "desk/screen/image_scale.h"
#include "desk/screen/jpeg.h"
#include "desk/screen/ocr_copy.h"
#include "desk/screen/png.h"

namespace zandrel {

namespace {

const char* const kNothingThere = "Nothing to capture there";
const char* const kNotEncoded = "Could not encode the screenshot";

// Three 4K displays side by side are about 25 million square points; a region far beyond any
// screen would only be a black picture too large to hold.
constexpr double kMaxArea = 67108864;

void checkRegion(Rect region) {
  if (!(region.width >= 2 && region.height >= 2)) throw TargetError(kNothingThere);
  if (!(region.width * region.height <= kMaxArea)) {
    throw TargetError("The region to capture is too large (" + std::to_string(static_cast<int64_t>(region.width)) +
                      " by " + std::to_string(static_cast<int64_t>(region.height)) +
                      " points); zoom into a smaller area");
  }
}

// The scale that fits the region into the limits without enlarging. A limit that is not a number
// limits nothing.
double fitScale(Rect region, double maxW, double maxH) {
  return std::fmin(std::fmin(maxW / region.width, maxH / region.height), 1.0);
}

std::optional<std::string> writeCopy(Files& files, PngEncoder& encoder) {
  try {
    std::optional<std::vector<uint8_t>> bytes = encoder.finish();
    if (!bytes) return std::nullopt;
    return writeOcrCopy(files, *bytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string sharpness(double scale, double capturedWidth, double regionWidth) {
  double d = scale * (capturedWidth / regionWidth);
  if (d >= 0.99) return "native";
  return std::to_string(static_cast<int64_t>(std::round(d * 100))) + "% of native";
}

}  // namespace

Json capture(DeskState& state, Platform& platform, const CaptureRequest& request) {
  const Rect& region = request.region;
  checkRegion(region);
  std::optional<PixelBuffer> picture =
      request.window ? platform.capture.window(*request.window, region) : platform.capture.region(region);
  if (!picture || picture->width() < 2 || picture->height() < 2) throw TargetError(platform.words.captureRefused);

  double s = fitScale(region, request.maxW, request.maxH);
  Size output{std::fmax(std::round(region.width * s), 1.0), std::fmax(std::round(region.height * s), 1.0)};

  // The copy's name comes from the UUID library: when it cannot be loaded the request fails with
  // that error rather than replying without a copy. The encoders load the other libraries.
  uuidLibrary();

  // A helper thread shares the scaling of the delivered image with this one and then starts on the
  // bands of the OCR copy while this thread makes the JPEG; then both compress the bands left. The
  // copy is complete on disk before this returns or throws, so a copy made before a later failure
  // stays. Nothing else touches the files meanwhile.
  Scaling scaling(*picture, output);
  PngEncoder copy(*picture);
  std::future<void> helper = std::async(std::launch::async | std::launch::deferred, [&scaling, &copy] {
    scaling.work();
    copy.work();
  });
  std::optional<PixelBuffer> small = scaling.finish();
  double quality = request.what == "display" || request.what == "all" ? 0.72 : 0.85;
  std::optional<std::vector<uint8_t>> encoded = small ? jpeg(*small, quality) : std::nullopt;
  std::string image = encoded ? base64(*encoded) : std::string();
  copy.work();
  helper.get();
  std::optional<std::string> ocrPath = writeCopy(platform.files, copy);
  if (!encoded) throw TargetError(kNotEncoded);

  state.mapping.record(region, output);

  return {{"image", std::move(image)},
          {"mime", "image/jpeg"},
          {"width", static_cast<int64_t>(output.width)},
          {"height", static_cast<int64_t>(output.height)},
          {"view", request.what},
          {"display", request.index},
          {"displays", request.displayCount},
          {"sharpness", sharpness(s, picture->width(), region.width)},
          {"ocrFile", ocrPath ? Json(*ocrPath) : Json(nullptr)},
          {"ocrScale", output.width / picture->width()}};
}

}  // namespace zandrel
