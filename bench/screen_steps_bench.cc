// The steps of one screenshot, each measured alone on the live X screen ($DISPLAY): capture,
// scale, JPEG, PNG (ours and the alternatives it was chosen over), base64, JSON, writing the copy,
// and the whole capture() without the process around it. Run it on a 1920 × 1080 screen through
// bench/screenshot_compare.sh, which also runs the peers and prints the ratios.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <libyuv/convert_from_argb.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "desk/base/state.h"
#include "desk/screen/base64.h"
#include "desk/screen/capture.h"
#include "desk/screen/image_scale.h"
#include "desk/screen/jpeg.h"
#include "desk/base/mapping.h"
#include "desk/screen/ocr_copy.h"
#include "desk/screen/png.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/x11/x11_capture_image.h"

namespace zandrel {
namespace {

linux::LinuxDesktop& desktop() {
  static linux::LinuxDesktop* shared = new linux::LinuxDesktop;
  return *shared;
}

Rect mainDisplay() { return mainBounds(desktop().platform()); }

// One picture of the screen, taken once and copied so that the steps after the capture work on
// memory of their own.
const PixelBuffer& screen() {
  static PixelBuffer* picture = [] {
    std::optional<PixelBuffer> grabbed = desktop().platform().capture.region(mainDisplay());
    if (!grabbed) {
      std::fprintf(stderr, "no picture of the screen: is DISPLAY set?\n");
      std::exit(2);
    }
    auto* copy = new PixelBuffer(grabbed->width(), grabbed->height());
    linux::x11::paste(*copy, *grabbed, 0, 0);
    return copy;
  }();
  return *picture;
}

Size delivered() {
  Rect b = mainDisplay();
  double s = std::min({1366.0 / b.width, 768.0 / b.height, 1.0});
  return {std::round(b.width * s), std::round(b.height * s)};
}

void BM_CaptureShm(benchmark::State& state) {
  Rect region = mainDisplay();
  for (auto _ : state) benchmark::DoNotOptimize(desktop().platform().capture.region(region));
}
BENCHMARK(BM_CaptureShm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaptureGetImage(benchmark::State& state) {
  linux::x11::X11Connection x;
  Rect b = mainDisplay();
  linux::x11::PixelRect area{0, 0, static_cast<int32_t>(b.width), static_cast<int32_t>(b.height)};
  for (auto _ : state) benchmark::DoNotOptimize(linux::x11::getImage(x.get(), x.root(), area));
}
BENCHMARK(BM_CaptureGetImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Scale(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(scaled(screen(), delivered()));
}
BENCHMARK(BM_Scale)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Jpeg(benchmark::State& state) {
  PixelBuffer small = *scaled(screen(), delivered());
  size_t bytes = 0;
  for (auto _ : state) bytes = jpeg(small, static_cast<double>(state.range(0)) / 100)->size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Jpeg)->Arg(72)->Arg(85)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours: filter (0 none, 1 sub, 2 up, 3 by content), ISA-L level and threads (0 = one per processor).
void BM_Png(benchmark::State& state) {
  PngSettings settings;
  settings.filter = static_cast<PngSettings::Filter>(state.range(0));
  settings.level = static_cast<int>(state.range(1));
  settings.threads = static_cast<int>(state.range(2));
  size_t bytes = 0;
  for (auto _ : state) bytes = png(screen(), settings)->size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Png)
    ->ArgNames({"filter", "level", "threads"})
    ->Args({3, 1, 0})  // the default: chosen by content, one thread per processor
    ->Args({3, 1, 1})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({2, 1, 1})
    ->Args({3, 0, 1})
    ->Args({3, 2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// zlib at level 1 over the unfiltered rows, in one thread: what the copy was made with before.
void BM_PngZlib(benchmark::State& state) {
  const PixelBuffer& picture = screen();
  size_t line = 1 + 3 * static_cast<size_t>(picture.width());
  std::vector<uint8_t> rows(line * static_cast<size_t>(picture.height()));
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(rows.size())));
  size_t bytes = 0;
  for (auto _ : state) {
    for (int32_t y = 0; y < picture.height(); ++y) {
      rows[line * y] = 0;
      libyuv::ARGBToRAW(picture.row(y), 0, &rows[line * y + 1], 0, picture.width(), 1);
    }
    uLongf size = static_cast<uLongf>(out.size());
    compress2(out.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 1);
    bytes = size;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngZlib)->Unit(benchmark::kMillisecond)->UseRealTime();

void appendPng(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// libpng at compression level 1, with one fixed filter or its adaptive choice (filter 8 | 16 | 32 = all).
void BM_PngLibpng(benchmark::State& state) {
  const PixelBuffer& picture = screen();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()), static_cast<png_uint_32>(picture.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, static_cast<int>(state.range(0)));
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int32_t y = 0; y < picture.height(); ++y) png_write_row(png, const_cast<uint8_t*>(picture.row(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    bytes = out.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngLibpng)->ArgName("filter")->Arg(PNG_FILTER_NONE)->Arg(PNG_FILTER_UP)->Arg(PNG_ALL_FILTERS)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// libdeflate compresses a whole buffer in one call (so in one thread): the unfiltered rows.
void BM_PngLibdeflate(benchmark::State& state) {
  const PixelBuffer& picture = screen();
  size_t line = 1 + 3 * static_cast<size_t>(picture.width());
  std::vector<uint8_t> rows(line * static_cast<size_t>(picture.height()));
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(static_cast<int>(state.range(0)));
  std::vector<uint8_t> out(libdeflate_zlib_compress_bound(compressor, rows.size()));
  size_t bytes = 0;
  for (auto _ : state) {
    for (int32_t y = 0; y < picture.height(); ++y) {
      rows[line * y] = 0;
      libyuv::ARGBToRAW(picture.row(y), 0, &rows[line * y + 1], 0, picture.width(), 1);
    }
    bytes = libdeflate_zlib_compress(compressor, rows.data(), rows.size(), out.data(), out.size());
  }
  libdeflate_free_compressor(compressor);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngLibdeflate)->ArgName("level")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<uint8_t> deliveredJpeg() { return *jpeg(*scaled(screen(), delivered()), 0.72); }

void BM_Base64(benchmark::State& state) {
  std::vector<uint8_t> bytes = deliveredJpeg();
  for (auto _ : state) benchmark::DoNotOptimize(base64(bytes));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_Base64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JsonReply(benchmark::State& state) {
  Json reply = {{"id", 1}, {"ok", true}, {"result", {{"image", base64(deliveredJpeg())}, {"mime", "image/jpeg"}}}};
  size_t bytes = 0;
  for (auto _ : state) bytes = reply.dump(-1, ' ', false, Json::error_handler_t::replace).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JsonReply)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteCopy(benchmark::State& state) {
  std::vector<uint8_t> bytes = *png(screen());
  linux::LinuxFiles files;
  for (auto _ : state) {
    std::optional<std::string> path = writeOcrCopy(files, bytes);
    state.PauseTiming();
    if (path) unlink(path->c_str());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WriteCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything of a display screenshot but reading the request and writing the reply.
void BM_CaptureWhole(benchmark::State& state) {
  DeskState deskState;
  Rect region = mainDisplay();
  for (auto _ : state) {
    Json result = capture(deskState, desktop().platform(), CaptureRequest{region, std::nullopt, 1366, 768, "display", 0, 1});
    state.PauseTiming();
    unlink(result["ocrFile"].get<std::string>().c_str());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CaptureWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zandrel

BENCHMARK_MAIN();
