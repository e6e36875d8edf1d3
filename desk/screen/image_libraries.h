#pragma once

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/scale_argb.h>
#include <turbojpeg.h>
#include <uuid/uuid.h>
#include <zlib.h>

namespace zandrel {

// The libraries that scale and encode screen pictures and name the OCR copy, opened by the first
// capture rather than at start-up: most requests never take a picture, and a library linked into
// the program is loaded and relocated before it can say it is ready. Each table holds the
// functions of one library, all looked up the first time the table is asked for; their types are
// taken from the libraries' own declarations, so nothing refers to the libraries when linking.
// Each accessor throws std::runtime_error naming the library when it cannot be opened or lacks one
// of the functions, and asks again on the next call. Safe from any thread.

struct JpegLibrary {
  decltype(&tjInitCompress) initCompress;
  decltype(&tjCompress2) compress2;
  decltype(&tjFree) free;
  decltype(&tjDestroy) destroy;
};
const JpegLibrary& jpegLibrary();

// ISA-L: deflate and the PNG chunk checksum.
struct DeflateLibrary {
  decltype(&isal_deflate_init) init;
  decltype(&isal_deflate) deflate;
  decltype(&isal_adler32) adler32;
  decltype(&crc32_gzip_refl) crc32;
};
const DeflateLibrary& deflateLibrary();

// zlib: joining the checksums of bands compressed separately.
struct ChecksumLibrary {
  decltype(&adler32_combine) adler32Combine;
  decltype(&crc32_combine) crc32Combine;
};
const ChecksumLibrary& checksumLibrary();

// libyuv: resampling and the reordering of pixel bytes.
struct PixelLibrary {
  decltype(&libyuv::ARGBScaleClip) scaleClip;
  decltype(&libyuv::ARGBToRAW) toRaw;
};
const PixelLibrary& pixelLibrary();

struct UuidLibrary {
  decltype(&uuid_generate_random) generateRandom;
  decltype(&uuid_unparse_upper) unparseUpper;
};
const UuidLibrary& uuidLibrary();

}  // namespace zandrel
