#include "platform/linux/ocr/tesseract_recognizer.h"

#include <fcntl.h>
#include <leptonica/allheaders.h>
#include <sys/stat.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>

#include "platform/linux/ocr/tesseract_bands.h"
#include "platform/linux/ocr/tesseract_pixels.h"

namespace zandrel::linux::ocr {

namespace {

// Measured on 1920x1080 captures of the GTK widget factory in its light and dark theme (60 visible
// labels each) and of a page of prose: small UI text is read far better enlarged, and sparse text mode
// finds labels scattered over a window that page layout analysis merges or drops. Labels found, light
// and dark: 1.5x: 43 and 53; 1.75x: 50 and 54; 2x: 48 and 51, at a tenth more time than 1.75x.
// The tesseract command's best (3x) finds 43 and none.
constexpr float kEnlargement = 1.75f;
constexpr tesseract::PageSegMode kSegmentation = tesseract::PSM_SPARSE_TEXT;
constexpr tesseract::PageSegMode kFallbackSegmentation = tesseract::PSM_AUTO;
// Enlargement stops where an enlarged band would pass this many pixels.
constexpr double kMaxEnlargedPixels = 40e6;
// Tesseract keeps coordinates in 16-bit integers and aborts the whole process on a picture with a side
// past this; so no band is made taller, and wider pictures are refused.
constexpr int kMaxEngineSide = 32767;
// Bands are cut at most this tall (before enlargement) ...
constexpr int kMaxBandRows = 2048;
// ... and overlap by this many rows: more than the tallest line of text seen on screens (a 40-point
// heading at twice the usual density), so that every line is whole in the band that keeps it.
constexpr int kBandOverlap = 80;
// Bands meet without overlapping in a gap between lines of text at least this tall: taller than the
// stems of letters at the middle of a line ("m", "n"), which also go unchanged from row to row.
constexpr int kGapRows = 8;
// Files larger than this, or pictures of more pixels (a small file can declare a huge picture), are
// not read: decoding them could exhaust memory. Eight 4K screens side by side still fit.
constexpr off_t kMaxFileBytes = off_t{512} << 20;
constexpr double kMaxPixels = 80e6;
// Words below this confidence are noise: icons, borders and shading read as letters.
constexpr float kMinConfidence = 30.0f;
// Blank margins around what is drawn are not read; this much of them is kept, so that the layout
// analysis sees the first and last text with some ground around it.
constexpr int kInkMargin = 8;
// Light-on-dark text is turned dark-on-light where the ground within this many pixels is dark on
// average: twice the height of UI text, so that inside a text line the ground outweighs the letters.
constexpr int kGroundRadius = 16;

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// The bytes of a regular file. A pipe or a device is never opened for reading in earnest: reading
// one could block the server for good.
std::optional<std::string> readRegularFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileBytes) {
    std::string data(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < data.size()) {
      ssize_t got = read(fd, data.data() + done, data.size() - done);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    if (done == data.size()) bytes = std::move(data);
  }
  close(fd);
  return bytes;
}

[[noreturn]] void tooLarge(l_int32 width, l_int32 height, const std::string& limit) {
  throw PictureTooLarge("the picture is " + std::to_string(width) + " by " + std::to_string(height) +
                        " pixels, more than " + limit);
}

PixPtr readGrey(const std::string& path) {
  std::optional<std::string> bytes = readRegularFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  const auto* data = reinterpret_cast<const l_uint8*>(bytes->data());
  l_int32 format = 0, width = 0, height = 0, bits = 0, samples = 0, colormap = 0;
  if (pixReadHeaderMem(data, bytes->size(), &format, &width, &height, &bits, &samples, &colormap) != 0) {
    return nullptr;
  }
  if (static_cast<double>(width) * height > kMaxPixels) {
    tooLarge(width, height, std::to_string(static_cast<long long>(kMaxPixels)) + " pixels in all");
  }
  if (width > kMaxEngineSide) tooLarge(width, height, std::to_string(kMaxEngineSide) + " wide");
  PixPtr picture(pixReadMem(data, bytes->size()));
  if (!picture || pixGetWidth(picture.get()) < 1 || pixGetHeight(picture.get()) < 1) return nullptr;
  return PixPtr(pixConvertTo8(picture.get(), 0));
}

// How much to enlarge bands of a picture this wide: as much as helps small text, as long as the
// enlarged band stays within the engine's side and the memory limit.
float enlargementFor(int width, int bandRows) {
  double fits = std::min(std::sqrt(kMaxEnlargedPixels / (static_cast<double>(width) * bandRows)),
                         static_cast<double>(kMaxEngineSide) / std::max(width, bandRows + 1));
  return static_cast<float>(std::clamp(fits, 1.0, static_cast<double>(kEnlargement)));
}

// Reads the recognised words line by line. Tesseract's line text is its words joined by single
// spaces, so the line is rebuilt that way from the words kept, each word a piece with its box. A band
// keeps only the lines whose centre lies in its share; their copies in the neighbouring bands, whole
// or cut, are dropped there.
class LineBuilder {
public:
  // The band was read from the area whose top-left corner is (left, top) in the picture.
  LineBuilder(double width, double height, double enlargement, const Band& band, int left, int top)
      : width_(width), height_(height), enlargement_(enlargement), band_(band), left_origin_(left), top_origin_(top) {}

  void startLine() {
    finishLine();
    line_ = TextLine{};
    left_ = top_ = INFINITY;
    right_ = bottom_ = -INFINITY;
  }

  // A word's box in the enlarged band's pixels, top-left origin, right and bottom exclusive.
  void addWord(const std::string& word, int left, int top, int right, int bottom) {
    ++words_;
    if (!line_.text.empty()) line_.text += ' ';
    size_t begin = line_.text.size();
    line_.text += word;
    double l = left_origin_ + left / enlargement_, r = left_origin_ + right / enlargement_;
    double t = top_origin_ + top / enlargement_, b = top_origin_ + bottom / enlargement_;
    line_.pieces.push_back({begin, line_.text.size(), unit(l, t, r, b)});
    left_ = std::min(left_, l);
    top_ = std::min(top_, t);
    right_ = std::max(right_, r);
    bottom_ = std::max(bottom_, b);
  }

  std::vector<TextLine> finish() {
    finishLine();
    return std::move(lines_);
  }

  // The words read in the whole band, inside its share or not.
  int words() const { return words_; }

private:
  void finishLine() {
    double middle = (top_ + bottom_) / 2;
    if (!line_.pieces.empty() && middle >= band_.keepTop && middle < band_.keepBottom) {
      line_.box = unit(left_, top_, right_, bottom_);
      lines_.push_back(std::move(line_));
    }
    line_ = TextLine{};
  }

  UnitRect unit(double left, double top, double right, double bottom) const {
    return {left / width_, 1 - bottom / height_, (right - left) / width_, (bottom - top) / height_};
  }

  double width_, height_, enlargement_;
  Band band_;
  int left_origin_, top_origin_;
  TextLine line_;
  double left_ = INFINITY, top_ = INFINITY, right_ = -INFINITY, bottom_ = -INFINITY;
  std::vector<TextLine> lines_;
  int words_ = 0;
};

bool keep(const char* word, float confidence) {
  if (!word || !*word || confidence < kMinConfidence) return false;
  return std::none_of(word, word + std::strlen(word), [](char c) { return c == ' ' || c == '\n'; });
}

void readLines(tesseract::TessBaseAPI& engine, LineBuilder& lines) {
  std::unique_ptr<tesseract::ResultIterator> it(engine.GetIterator());
  if (!it) return;
  constexpr auto kWord = tesseract::RIL_WORD;
  do {
    if (it->Empty(kWord)) continue;
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) lines.startLine();
    std::unique_ptr<char[]> word(it->GetUTF8Text(kWord));
    int left, top, right, bottom;
    if (!keep(word.get(), it->Confidence(kWord)) || !it->BoundingBox(kWord, &left, &top, &right, &bottom)) continue;
    lines.addWord(word.get(), left, top, right, bottom);
  } while (it->Next(kWord));
}

// Recognises the prepared band in this segmentation mode into the builder.
void recognise(tesseract::TessBaseAPI& engine, Pix* band, float enlargement, tesseract::PageSegMode mode,
               LineBuilder& lines) {
  engine.SetPageSegMode(mode);
  engine.SetImage(band);
  engine.SetSourceResolution(static_cast<int>(std::lround(96 * enlargement)));
  if (engine.Recognize(nullptr) != 0) {
    engine.Clear();
    throw std::runtime_error("Tesseract could not recognise the picture");
  }
  readLines(engine, lines);
  engine.Clear();
}

std::unique_ptr<tesseract::TessBaseAPI> makeEngine() {
  auto made = std::make_unique<tesseract::TessBaseAPI>();
  // Tesseract reports through its debug file, which is standard error unless set; set it before
  // Init so that even a failing Init stays quiet.
  made->SetVariable("debug_file", "/dev/null");
  if (made->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
    throw std::runtime_error("Tesseract could not load its English model (package tesseract-ocr-eng)");
  }
  // Leptonica's Sauvola threshold, local to each pixel's neighbourhood, keeps text on shaded and
  // coloured widgets that one threshold per tile loses (light theme: 48 labels against 43).
  made->SetVariable("thresholding_method", "2");
  // Bands arrive dark on light (darkTextOnLight), so reading a doubtful line a second time inverted
  // finds nothing more; on a dark screen it read every line twice.
  made->SetVariable("tessedit_do_invert", "0");
  // Screens have neither tables to rebuild nor music staves to mask.
  made->SetVariable("textord_tabfind_find_tables", "0");
  made->SetVariable("pageseg_apply_music_mask", "0");
  return made;
}

// One band: its inked part cut out, turned dark on light, enlarged, recognised; its lines in the
// whole picture's terms. A band with nothing drawn on it has no lines.
std::vector<TextLine> readBand(tesseract::TessBaseAPI& engine, const Pix* grey, const std::vector<RowInk>& ink,
                               const Band& band, float enlargement) {
  int width = pixGetWidth(grey);
  std::optional<PixelArea> area = inkedArea(ink, band.top, band.bottom, width, kInkMargin);
  if (!area) return {};
  BOX* cut = boxCreate(area->left, area->top, area->right - area->left, area->bottom - area->top);
  PixPtr strip(pixClipRectangle(const_cast<Pix*>(grey), cut, nullptr));
  boxDestroy(&cut);
  if (!strip) throw std::runtime_error("Tesseract could not cut the picture into bands");
  darkTextOnLight(strip.get(), kGroundRadius);
  PixPtr enlarged(enlargement > 1 ? pixScaleGrayLI(strip.get(), enlargement, enlargement) : pixClone(strip.get()));
  if (!enlarged) throw std::runtime_error("Tesseract could not enlarge the picture");
  LineBuilder sparse(width, pixGetHeight(grey), enlargement, band, area->left, area->top);
  recognise(engine, enlarged.get(), enlargement, kSegmentation, sparse);
  if (sparse.words() > 0) return sparse.finish();
  // Sparse text mode drops a band whole when a frame runs along three of its sides: a light dialog
  // on a dark screen whose band begins just above its text. Page layout analysis reads such a band,
  // so a band with ink and no word is read again that way; a band of pictures alone costs a second read.
  LineBuilder laidOut(width, pixGetHeight(grey), enlargement, band, area->left, area->top);
  recognise(engine, enlarged.get(), enlargement, kFallbackSegmentation, laidOut);
  return laidOut.finish();
}

unsigned workersFor(unsigned asked) {
  if (asked > 0) return asked;
  return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

}  // namespace

TesseractRecognizer::TesseractRecognizer(unsigned workers) : engines_(workersFor(workers)) {
  setMsgSeverity(L_SEVERITY_NONE);
}

TesseractRecognizer::~TesseractRecognizer() = default;

std::optional<Recognition> TesseractRecognizer::recognize(const std::string& path) {
  PixPtr grey = readGrey(path);
  if (!grey) return std::nullopt;
  int width = pixGetWidth(grey.get()), height = pixGetHeight(grey.get());
  std::vector<RowInk> ink = inkPerRow(grey.get());
  int count = bandCountFor(height, static_cast<int>(engines_.size()), kMaxBandRows);
  std::vector<Band> bands = bandsFor(ink, count, kBandOverlap, kGapRows);
  int tallest = 0;
  for (const Band& band : bands) tallest = std::max(tallest, band.bottom - band.top);
  float enlargement = enlargementFor(width, tallest);

  // Workers take the next band until none is left; each keeps its own engine between calls.
  std::vector<std::vector<TextLine>> found(bands.size());
  std::vector<std::exception_ptr> failures(engines_.size());
  std::atomic<size_t> next{0};
  auto work = [&](size_t worker) {
    try {
      for (size_t band; (band = next++) < bands.size();) {
        if (!engines_[worker]) engines_[worker] = makeEngine();
        found[band] = readBand(*engines_[worker], grey.get(), ink, bands[band], enlargement);
      }
    } catch (...) {
      failures[worker] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  for (size_t worker = 1; worker < std::min(engines_.size(), bands.size()); ++worker) helpers.emplace_back(work, worker);
  work(0);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }

  // Bands top to bottom, each in the engine's own order: reading order down the picture.
  Recognition result{width, height, {}};
  for (std::vector<TextLine>& lines : found) {
    for (TextLine& line : lines) result.lines.push_back(std::move(line));
  }
  return result;
}

}  // namespace zandrel::linux::ocr
