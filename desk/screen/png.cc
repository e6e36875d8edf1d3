#include "desk/screen/png.h"

#include <libyuv/convert_from_argb.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

namespace zandrel {

// The PNG is written here rather than through libpng because its compressed data is made in
// horizontal bands at the same time: each band is a raw deflate stream ended by a sync flush (the
// last one by the final block), so that the bands joined in order form the single zlib stream a PNG
// holds. Checksums of the bands are combined, not recomputed.

namespace {

constexpr int32_t kMinRowsPerBand = 64;
constexpr int kMaxBands = 4;
constexpr int32_t kRowsPerStep = 16;

struct Band {
  int32_t firstRow = 0;
  int32_t endRow = 0;
  bool last = false;
  std::unique_ptr<uint8_t[]> out;
  size_t outSize = 0;
  uLong adler = 1;  // of the filtered rows, as the zlib trailer needs
  uLong crc = 0;    // of the compressed bytes, for the IDAT chunk
  bool ok = false;
};

class RowFilter {
public:
  RowFilter(const PixelBuffer& image, PngSettings::Filter filter)
      : image_(image), filter_(filter), width_(static_cast<size_t>(image.width())),
        current_(new uint8_t[width_ * 3]), above_(new uint8_t[width_ * 3]()) {}

  size_t lineBytes() const { return 1 + width_ * 3; }

  // Writes row y, filtered, as the filter type byte and the row's bytes.
  void write(int32_t y, uint8_t* line) {
    using Filter = PngSettings::Filter;
    if (filter_ == Filter::up && y > 0 && !haveAbove_) rgb(y - 1, above_.get());
    uint8_t* rgbRow = filter_ == Filter::none ? line + 1 : current_.get();
    rgb(y, rgbRow);
    size_t n = width_ * 3;
    uint8_t* out = line + 1;
    if (filter_ == Filter::none) {
      line[0] = 0;
    } else if (filter_ == Filter::sub) {
      line[0] = 1;
      std::memcpy(out, rgbRow, std::min<size_t>(3, n));
      for (size_t i = 3; i < n; ++i) out[i] = static_cast<uint8_t>(rgbRow[i] - rgbRow[i - 3]);
    } else {
      line[0] = 2;
      const uint8_t* above = above_.get();
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(rgbRow[i] - above[i]);
      std::swap(current_, above_);
      haveAbove_ = true;
    }
  }

private:
  void rgb(int32_t y, uint8_t* to) const {
    // libyuv's "RAW" is red, green, blue in memory; its "ARGB" is our blue, green, red, unused.
    libyuv::ARGBToRAW(image_.row(y), static_cast<int>(image_.stride()), to, static_cast<int>(width_ * 3),
                      image_.width(), 1);
  }

  const PixelBuffer& image_;
  PngSettings::Filter filter_;
  size_t width_;
  std::unique_ptr<uint8_t[]> current_;
  std::unique_ptr<uint8_t[]> above_;
  bool haveAbove_ = false;
};

// Whether most pixels of the band repeat their left neighbour, judged from every eighth row.
bool mostlyFlat(const PixelBuffer& image, int32_t firstRow, int32_t endRow) {
  size_t same = 0, all = 0;
  for (int32_t y = firstRow; y < endRow; y += 8) {
    const uint8_t* row = image.row(y);
    for (int32_t x = 1; x < image.width(); ++x) {
      const uint8_t* p = row + 4 * static_cast<size_t>(x);
      same += p[0] == p[-4] && p[1] == p[-3] && p[2] == p[-2];
    }
    all += static_cast<size_t>(image.width() - 1);
  }
  return same * 2 >= all;
}

bool deflateBand(const PixelBuffer& image, const PngSettings& settings, Band& band) {
  PngSettings::Filter filterKind = settings.filter;
  int strategy = settings.strategy;
  if (filterKind == PngSettings::Filter::byContent) {
    bool flat = mostlyFlat(image, band.firstRow, band.endRow);
    filterKind = flat ? PngSettings::Filter::none : PngSettings::Filter::sub;
    strategy = flat ? Z_DEFAULT_STRATEGY : Z_RLE;
  }
  RowFilter filter(image, filterKind);
  size_t lineBytes = filter.lineBytes();
  size_t rawBytes = lineBytes * static_cast<size_t>(band.endRow - band.firstRow);
  std::unique_ptr<uint8_t[]> lines(new uint8_t[lineBytes * kRowsPerStep]);
  z_stream z{};
  if (deflateInit2(&z, settings.level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return false;
  std::unique_ptr<z_stream, int (*)(z_stream*)> stream(&z, deflateEnd);
  // Room for the worst case, left untouched where the compressed data does not reach.
  size_t capacity = deflateBound(&z, rawBytes) + 16;
  band.out.reset(new uint8_t[capacity]);
  z.next_out = band.out.get();
  z.avail_out = static_cast<uInt>(capacity);
  for (int32_t y = band.firstRow; y < band.endRow; y += kRowsPerStep) {
    int32_t rows = std::min(kRowsPerStep, band.endRow - y);
    for (int32_t k = 0; k < rows; ++k) filter.write(y + k, lines.get() + lineBytes * k);
    size_t bytes = lineBytes * static_cast<size_t>(rows);
    band.adler = adler32_z(band.adler, lines.get(), bytes);
    z.next_in = lines.get();
    z.avail_in = static_cast<uInt>(bytes);
    bool end = y + rows >= band.endRow;
    int status = deflate(&z, end ? (band.last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH);
    if (status == Z_STREAM_ERROR || z.avail_in != 0 || (end && band.last && status != Z_STREAM_END)) return false;
  }
  band.outSize = capacity - z.avail_out;
  band.crc = crc32_z(0, band.out.get(), band.outSize);
  return true;
}

void runBand(const PixelBuffer& image, const PngSettings& settings, Band& band) {
  try {
    band.ok = deflateBand(image, settings, band);
  } catch (const std::bad_alloc&) {
    band.ok = false;
  }
}

int bandCount(const PngSettings& settings, int32_t height) {
  int wanted = settings.bands;
  if (wanted <= 0) wanted = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned{kMaxBands}));
  return std::max(1, std::min(wanted, height / kMinRowsPerBand));
}

void putBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  putBig32(out, static_cast<uint32_t>(size));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(type), 4);
  // zlib reads a null buffer as a request for the initial value, so an empty chunk adds nothing.
  if (size > 0) crc = crc32_z(crc, data, size);
  putBig32(out, static_cast<uint32_t>(crc));
}

std::vector<uint8_t> assemble(const PixelBuffer& image, const std::vector<Band>& bands) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Compression method 8 with a 32 KiB window, level "fastest", no dictionary.
  static constexpr uint8_t kZlibHeader[] = {0x78, 0x01};
  size_t compressed = sizeof kZlibHeader + 4;
  for (const Band& band : bands) compressed += band.outSize;

  std::vector<uint8_t> out;
  out.reserve(sizeof kSignature + 25 + 12 + compressed + 12);
  out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
  std::vector<uint8_t> header;
  putBig32(header, static_cast<uint32_t>(image.width()));
  putBig32(header, static_cast<uint32_t>(image.height()));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  chunk(out, "IHDR", header.data(), header.size());

  putBig32(out, static_cast<uint32_t>(compressed));
  size_t typeAt = out.size();
  out.insert(out.end(), {'I', 'D', 'A', 'T'});
  out.insert(out.end(), std::begin(kZlibHeader), std::end(kZlibHeader));
  uLong adler = 1;
  for (const Band& band : bands) {
    out.insert(out.end(), band.out.get(), band.out.get() + band.outSize);
    adler = band.firstRow == 0 ? band.adler
                               : adler32_combine(adler, band.adler,
                                                 static_cast<z_off_t>((1 + 3 * static_cast<size_t>(image.width())) *
                                                                      static_cast<size_t>(band.endRow - band.firstRow)));
  }
  putBig32(out, static_cast<uint32_t>(adler));
  // The chunk's checksum covers its type and data: the header, the bands and the trailer.
  uLong crc = crc32_z(0, out.data() + typeAt, 4 + sizeof kZlibHeader);
  for (const Band& band : bands) crc = crc32_combine(crc, band.crc, static_cast<z_off_t>(band.outSize));
  crc = crc32_z(crc, out.data() + out.size() - 4, 4);
  putBig32(out, static_cast<uint32_t>(crc));
  chunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> png(const PixelBuffer& image, const PngSettings& settings) {
  if (image.empty()) return std::nullopt;
  int count = bandCount(settings, image.height());
  std::vector<Band> bands(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    bands[i].firstRow = static_cast<int32_t>(static_cast<int64_t>(image.height()) * i / count);
    bands[i].endRow = static_cast<int32_t>(static_cast<int64_t>(image.height()) * (i + 1) / count);
    bands[i].last = i == count - 1;
  }
  std::vector<std::thread> helpers;
  size_t next = 1;
  try {
    helpers.reserve(bands.size());
    for (; next < bands.size(); ++next) {
      helpers.emplace_back(runBand, std::cref(image), std::cref(settings), std::ref(bands[next]));
    }
  } catch (const std::exception&) {
    // Without more threads the rest is compressed here, one band after the other.
  }
  runBand(image, settings, bands[0]);
  for (; next < bands.size(); ++next) runBand(image, settings, bands[next]);
  for (std::thread& helper : helpers) helper.join();
  size_t compressed = 0;
  for (const Band& band : bands) {
    if (!band.ok) return std::nullopt;
    compressed += band.outSize;
  }
  // A chunk holds at most 2^31 - 1 bytes; one IDAT chunk is all that is written.
  if (compressed > 0x7fff0000) return std::nullopt;
  try {
    return assemble(image, bands);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace zandrel
