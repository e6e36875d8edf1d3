#include "desk/screen/image_libraries.h"

#include "platform/loading/lazy_library.h"

namespace zandrel {

// Each table is a function-local static: the first caller fills it while any other waits, and a
// failure leaves it empty for the next call to try again.

const JpegLibrary& jpegLibrary() {
  static const JpegLibrary table = [] {
    static LazyLibrary library("The JPEG library", "libturbojpeg.so.0");
    JpegLibrary found;
    found.initCompress = ZANDREL_LAZY_FUNCTION(library, tjInitCompress);
    found.compress2 = ZANDREL_LAZY_FUNCTION(library, tjCompress2);
    found.free = ZANDREL_LAZY_FUNCTION(library, tjFree);
    found.destroy = ZANDREL_LAZY_FUNCTION(library, tjDestroy);
    return found;
  }();
  return table;
}

const DeflateLibrary& deflateLibrary() {
  static const DeflateLibrary table = [] {
    static LazyLibrary library("The ISA-L compression library", "libisal.so.2");
    DeflateLibrary found;
    found.init = ZANDREL_LAZY_FUNCTION(library, isal_deflate_init);
    found.deflate = ZANDREL_LAZY_FUNCTION(library, isal_deflate);
    found.adler32 = ZANDREL_LAZY_FUNCTION(library, isal_adler32);
    found.crc32 = ZANDREL_LAZY_FUNCTION(library, crc32_gzip_refl);
    return found;
  }();
  return table;
}

const ChecksumLibrary& checksumLibrary() {
  static const ChecksumLibrary table = [] {
    static LazyLibrary library("The zlib compression library", "libz.so.1");
    ChecksumLibrary found;
    found.adler32Combine = ZANDREL_LAZY_FUNCTION(library, adler32_combine);
    found.crc32Combine = ZANDREL_LAZY_FUNCTION(library, crc32_combine);
    return found;
  }();
  return table;
}

const PixelLibrary& pixelLibrary() {
  static const PixelLibrary table = [] {
    // libyuv's functions are declared extern "C" inside its namespace, so they go by their plain names.
    static LazyLibrary library("The libyuv image library", "libyuv.so.0");
    PixelLibrary found;
    found.scaleClip = library.function<decltype(&libyuv::ARGBScaleClip)>("ARGBScaleClip");
    found.toRaw = library.function<decltype(&libyuv::ARGBToRAW)>("ARGBToRAW");
    return found;
  }();
  return table;
}

const UuidLibrary& uuidLibrary() {
  static const UuidLibrary table = [] {
    static LazyLibrary library("The UUID library", "libuuid.so.1");
    UuidLibrary found;
    found.generateRandom = ZANDREL_LAZY_FUNCTION(library, uuid_generate_random);
    found.unparseUpper = ZANDREL_LAZY_FUNCTION(library, uuid_unparse_upper);
    return found;
  }();
  return table;
}

}  // namespace zandrel
