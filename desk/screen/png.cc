#include "desk/screen/png.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#include "desk/screen/image_libraries.h"

namespace zandrel {

// The PNG is written here rather than through libpng because its compressed data is made in
// horizontal bands at the same time, by ISA-L's deflate, several times faster than zlib's fastest
// level on screen contents and smaller too. Each band is a raw deflate stream ended by a sync flush
// (the last one by the final block), so that the bands joined in order form the single zlib stream
// a PNG holds. Checksums of the bands are combined, not recomputed.

struct PngEncoder::Band {
  int32_t firstRow = 0;
  int32_t endRow = 0;
  bool last = false;
  std::unique_ptr<uint8_t[]> out;
  size_t outSize = 0;
  uint32_t adler = 1;  // of the filtered rows, as the zlib trailer needs
  uint32_t crc = 0;    // of the compressed bytes, for the IDAT chunk
  bool ok = false;
};

namespace {

using Band = PngEncoder::Band;

// Bands of about this many rows give a 1080-row screen eight bands: enough for a thread that joins
// late to still find work, few enough that restarting the compressor's history costs little.
constexpr int32_t kRowsPerBand = 136;
constexpr int kMaxThreads = 4;
// Rows filtered at a time and handed to the compressor: a few hundred kilobytes at most, so that
// they are still in the cache when it reads them.
constexpr int32_t kRowsPerStep = 16;

// a - b, byte by byte, over n bytes; the buffers do not overlap out.
void subtract(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n) {
  using Bytes16 = uint8_t __attribute__((vector_size(16)));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes16 x, y;
    std::memcpy(&x, a + i, 16);
    std::memcpy(&y, b + i, 16);
    x -= y;
    std::memcpy(out + i, &x, 16);
  }
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(a[i] - b[i]);
}

// How many of the n pixels at row + 4 repeat the colour of the pixel before them.
size_t repeats(const uint8_t* row, size_t n) {
  using Words4 = uint32_t __attribute__((vector_size(16)));
  using Signed4 = int32_t __attribute__((vector_size(16)));
  constexpr uint32_t kColour = 0x00ffffff;  // blue, green, red in a little-endian word
  Signed4 counts{};
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Words4 left, here;
    std::memcpy(&left, row + 4 * i, 16);
    std::memcpy(&here, row + 4 * i + 4, 16);
    counts += ((left ^ here) & kColour) == 0;  // -1 where true
  }
  size_t same = static_cast<size_t>(-(counts[0] + counts[1] + counts[2] + counts[3]));
  for (; i < n; ++i) {
    uint32_t left, here;
    std::memcpy(&left, row + 4 * i, 4);
    std::memcpy(&here, row + 4 * i + 4, 4);
    same += ((left ^ here) & kColour) == 0;
  }
  return same;
}

// Writes row y filtered: the filter type byte, then the row's red, green and blue bytes. Filters
// work byte by byte, so they are applied to the four-byte pixels first (into scratch, one row of
// them) and the unused byte is dropped afterwards along with the reordering.
void filterRow(const PixelBuffer& image, int32_t y, PngSettings::Filter filter, uint8_t* scratch, uint8_t* line) {
  using Filter = PngSettings::Filter;
  size_t width = static_cast<size_t>(image.width());
  const uint8_t* row = image.row(y);
  const uint8_t* source = row;
  line[0] = 0;
  // A row that is nearly all runs of one colour (a window, text, an empty desktop) stays
  // unfiltered: the compressor finds its runs and repeated rows as they are, and it comes out
  // smaller so. One with more going on (a photograph, a gradient, even beside a window) is smaller
  // as differences from the left.
  if (filter == Filter::sub || (filter == Filter::byContent && repeats(row, width - 1) * 16 < (width - 1) * 13)) {
    line[0] = 1;
    std::memcpy(scratch, row, 4);
    subtract(row + 4, row, scratch + 4, 4 * (width - 1));
    source = scratch;
  } else if (filter == Filter::up) {
    line[0] = 2;
    // The first row's neighbour above is taken as zero, which leaves it as it is.
    if (y > 0) {
      subtract(row, image.row(y - 1), scratch, 4 * width);
      source = scratch;
    }
  }
  // libyuv's "RAW" is red, green, blue in memory; its "ARGB" is our blue, green, red, unused.
  pixelLibrary().toRaw(source, 0, line + 1, 0, image.width(), 1);
}

uint32_t levelBufferSize(int level) {
  switch (level) {
    case 1: return ISAL_DEF_LVL1_DEFAULT;
    case 2: return ISAL_DEF_LVL2_DEFAULT;
    case 3: return ISAL_DEF_LVL3_DEFAULT;
    default: return 0;
  }
}

// What one thread needs to compress bands, made once per thread and reused for each band it takes.
struct Worker {
  explicit Worker(const PixelBuffer& image, int level)
      : lineBytes(1 + 3 * static_cast<size_t>(image.width())), stream(new isal_zstream),
        levelBuffer(new uint8_t[std::max<uint32_t>(levelBufferSize(level), 1)]),
        scratch(new uint8_t[4 * static_cast<size_t>(image.width())]), lines(new uint8_t[lineBytes * kRowsPerStep]) {}

  size_t lineBytes;
  std::unique_ptr<isal_zstream> stream;
  std::unique_ptr<uint8_t[]> levelBuffer;
  std::unique_ptr<uint8_t[]> scratch;
  std::unique_ptr<uint8_t[]> lines;
};

bool deflateBand(const PixelBuffer& image, const PngSettings& settings, Worker& worker, Band& band) {
  size_t rawBytes = worker.lineBytes * static_cast<size_t>(band.endRow - band.firstRow);
  // Beyond the worst case: data that does not compress goes into stored blocks of 64 KiB, each
  // with a five-byte header.
  size_t capacity = rawBytes + rawBytes / 64 + 1024;
  if (capacity > UINT32_MAX) return false;
  band.out.reset(new uint8_t[capacity]);

  isal_zstream& z = *worker.stream;
  deflateLibrary().init(&z);
  z.level = static_cast<uint32_t>(settings.level);
  z.level_buf = worker.levelBuffer.get();
  z.level_buf_size = levelBufferSize(settings.level);
  z.gzip_flag = IGZIP_DEFLATE;
  z.next_out = band.out.get();
  z.avail_out = static_cast<uint32_t>(capacity);
  for (int32_t y = band.firstRow; y < band.endRow; y += kRowsPerStep) {
    int32_t rows = std::min(kRowsPerStep, band.endRow - y);
    for (int32_t k = 0; k < rows; ++k) {
      filterRow(image, y + k, settings.filter, worker.scratch.get(), worker.lines.get() + worker.lineBytes * k);
    }
    size_t bytes = worker.lineBytes * static_cast<size_t>(rows);
    band.adler = deflateLibrary().adler32(band.adler, worker.lines.get(), bytes);
    bool end = y + rows >= band.endRow;
    z.next_in = worker.lines.get();
    z.avail_in = static_cast<uint32_t>(bytes);
    z.end_of_stream = end && band.last;
    z.flush = end && !band.last ? SYNC_FLUSH : NO_FLUSH;
    if (deflateLibrary().deflate(&z) != COMP_OK || z.avail_in != 0) return false;
  }
  // Everything is out once the stream waits for a new block (after the flush) or has ended.
  if (z.internal_state.state != (band.last ? ZSTATE_END : ZSTATE_NEW_HDR)) return false;
  band.outSize = capacity - z.avail_out;
  band.crc = deflateLibrary().crc32(0, band.out.get(), band.outSize);
  return true;
}

void putBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  putBig32(out, static_cast<uint32_t>(size));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  uint32_t crc = deflateLibrary().crc32(0, reinterpret_cast<const uint8_t*>(type), 4);
  crc = deflateLibrary().crc32(crc, data, size);
  putBig32(out, crc);
}

std::vector<uint8_t> assemble(const PixelBuffer& image, const Band* bands, size_t count) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Compression method 8 with a 32 KiB window, level "fastest", no dictionary.
  static constexpr uint8_t kZlibHeader[] = {0x78, 0x01};
  size_t compressed = sizeof kZlibHeader + 4;
  for (size_t i = 0; i < count; ++i) compressed += bands[i].outSize;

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
  size_t lineBytes = 1 + 3 * static_cast<size_t>(image.width());
  for (size_t i = 0; i < count; ++i) {
    const Band& band = bands[i];
    out.insert(out.end(), band.out.get(), band.out.get() + band.outSize);
    adler = i == 0 ? band.adler
                   : checksumLibrary().adler32Combine(
                         adler, band.adler,
                         static_cast<z_off_t>(lineBytes * static_cast<size_t>(band.endRow - band.firstRow)));
  }
  putBig32(out, static_cast<uint32_t>(adler));
  // The chunk's checksum covers its type and data: the header, the bands and the trailer.
  uLong crc = deflateLibrary().crc32(0, out.data() + typeAt, 4 + sizeof kZlibHeader);
  for (size_t i = 0; i < count; ++i) {
    crc = checksumLibrary().crc32Combine(crc, bands[i].crc, static_cast<z_off_t>(bands[i].outSize));
  }
  crc = deflateLibrary().crc32(static_cast<uint32_t>(crc), out.data() + out.size() - 4, 4);
  putBig32(out, static_cast<uint32_t>(crc));
  chunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace

PngEncoder::PngEncoder(const PixelBuffer& image, const PngSettings& settings) : image_(image), settings_(settings) {
  if (image_.empty() || settings_.level < 0 || settings_.level > ISAL_DEF_MAX_LEVEL) return;
  // Loaded here, on the caller's thread: once loaded the tables never throw, so work() can use them.
  deflateLibrary();
  checksumLibrary();
  pixelLibrary();
  int32_t rows = settings_.bandRows > 0 ? settings_.bandRows : kRowsPerBand;
  size_t count = static_cast<size_t>((image_.height() + rows - 1) / rows);
  bands_.reset(new Band[count]);
  bandCount_ = count;
  for (size_t i = 0; i < count; ++i) {
    bands_[i].firstRow = static_cast<int32_t>(static_cast<int64_t>(image_.height()) * static_cast<int64_t>(i) /
                                              static_cast<int64_t>(count));
    bands_[i].endRow = static_cast<int32_t>(static_cast<int64_t>(image_.height()) * static_cast<int64_t>(i + 1) /
                                            static_cast<int64_t>(count));
    bands_[i].last = i == count - 1;
  }
}

PngEncoder::~PngEncoder() = default;

void PngEncoder::work() noexcept {
  if (next_.load(std::memory_order_relaxed) >= bandCount_) return;
  try {
    Worker worker(image_, settings_.level);
    for (size_t i = next_++; i < bandCount_; i = next_++) bands_[i].ok = deflateBand(image_, settings_, worker, bands_[i]);
  } catch (const std::bad_alloc&) {
    // The bands this thread took stay unfinished, which finish() reports.
  }
}

std::optional<std::vector<uint8_t>> PngEncoder::finish() {
  if (bandCount_ == 0) return std::nullopt;
  size_t compressed = 0;
  for (size_t i = 0; i < bandCount_; ++i) {
    if (!bands_[i].ok) return std::nullopt;
    compressed += bands_[i].outSize;
  }
  // A chunk holds at most 2^31 - 1 bytes; one IDAT chunk is all that is written.
  if (compressed > 0x7fff0000) return std::nullopt;
  try {
    return assemble(image_, bands_.get(), bandCount_);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::vector<uint8_t>> png(const PixelBuffer& image, const PngSettings& settings) {
  PngEncoder encoder(image, settings);
  int wanted = settings.threads;
  if (wanted <= 0) wanted = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned{kMaxThreads}));
  std::vector<std::thread> helpers;
  try {
    for (int i = 1; i < wanted; ++i) helpers.emplace_back([&encoder] { encoder.work(); });
  } catch (const std::exception&) {
    // Without more threads the bands are compressed here, one after the other.
  }
  encoder.work();
  for (std::thread& helper : helpers) helper.join();
  return encoder.finish();
}

}  // namespace zandrel
