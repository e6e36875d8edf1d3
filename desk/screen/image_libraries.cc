#include "desk/screen/image_libraries.h"

#include "platform/loading/lazy_library.h"

namespace zandrel {

namespace {

// Fills one entry of a table with the function of that name, typed as the entry is.
template <typename Function>
void find(LazyLibrary& library, Function& entry, const char* name) {
  entry = library.function<Function>(name);
}

}  // namespace

// Each table is a function-local static: the first caller fills it while any other waits, and a
// failure leaves it empty for the next call to try again.

const JpegLibrary& jpegLibrary() {
  static const JpegLibrary table = [] {
    static LazyLibrary library("JPEG library", "libturbojpeg.so.0");
    JpegLibrary found;
    find(library, found.initCompress, "tjInitCompress");
    find(library, found.compress2, "tjCompress2");
    find(library, found.free, "tjFree");
    find(library, found.destroy, "tjDestroy");
    return found;
  }();
  return table;
}

const DeflateLibrary& deflateLibrary() {
  static const DeflateLibrary table = [] {
    static LazyLibrary library("ISA-L compression library", "libisal.so.2");
    DeflateLibrary found;
    find(library, found.init, "isal_deflate_init");
    find(library, found.deflate, "isal_deflate");
    find(library, found.adler32, "isal_adler32");
    find(library, found.crc32, "crc32_gzip_refl");
    return found;
  }();
  return table;
}

const ChecksumLibrary& checksumLibrary() {
  static const ChecksumLibrary table = [] {
    static LazyLibrary library("zlib compression library", "libz.so.1");
    ChecksumLibrary found;
    find(library, found.adler32Combine, "adler32_combine");
    find(library, found.crc32Combine, "crc32_combine");
    return found;
  }();
  return table;
}

const PixelLibrary& pixelLibrary() {
  static const PixelLibrary table = [] {
    // libyuv's functions are declared extern "C" inside its namespace, so they go by their plain names.
    static LazyLibrary library("libyuv image library", "libyuv.so.0");
    PixelLibrary found;
    find(library, found.scaleClip, "ARGBScaleClip");
    find(library, found.toRaw, "ARGBToRAW");
    return found;
  }();
  return table;
}

const UuidLibrary& uuidLibrary() {
  static const UuidLibrary table = [] {
    static LazyLibrary library("UUID library", "libuuid.so.1");
    UuidLibrary found;
    find(library, found.generateRandom, "uuid_generate_random");
    find(library, found.unparseUpper, "uuid_unparse_upper");
    return found;
  }();
  return table;
}

}  // namespace zandrel
