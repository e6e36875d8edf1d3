// A test helper: a PipeWire video source of known colours, standing in for a compositor's screen
// cast. Its picture has four quadrants: top left red (or the colour last given on standard input as
// "colour RRGGBB"), top right green, bottom left blue, bottom right white.
//
//   zandrel-pipewire-source [--size WxH] [--format BGRx|BGRA|RGBx|RGBA|xRGB|ARGB|xBGR|ABGR|RGB|BGR]
//                           [--padding BYTES] [--crop X,Y,W,H] [--spoiled]
//
// --padding adds bytes to every row, --crop sends the crop region with every buffer, --spoiled makes
// every second buffer corrupted and every third one empty, filled with magenta the reader must not show.
// Standard output says "node ID" once the node exists, "format" each time a consumer's link
// negotiates a format, "unlinked" when the format is cleared, and each new state of the stream
// ("streaming" while a consumer is linked, "paused" when none is).

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

struct Source {
  pw_thread_loop* loop = nullptr;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  spa_source* timer = nullptr;
  uint32_t format = SPA_VIDEO_FORMAT_BGRx;
  int width = 64;
  int height = 48;
  int padding = 0;
  bool crop = false;
  int cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
  bool spoiled = false;
  uint32_t topLeft = 0xff0000;
  uint64_t sequence = 0;
  bool announced = false;
};

const std::map<std::string, uint32_t> kFormats = {
    {"BGRx", SPA_VIDEO_FORMAT_BGRx}, {"BGRA", SPA_VIDEO_FORMAT_BGRA}, {"RGBx", SPA_VIDEO_FORMAT_RGBx},
    {"RGBA", SPA_VIDEO_FORMAT_RGBA}, {"xRGB", SPA_VIDEO_FORMAT_xRGB}, {"ARGB", SPA_VIDEO_FORMAT_ARGB},
    {"xBGR", SPA_VIDEO_FORMAT_xBGR}, {"ABGR", SPA_VIDEO_FORMAT_ABGR}, {"RGB", SPA_VIDEO_FORMAT_RGB},
    {"BGR", SPA_VIDEO_FORMAT_BGR}};

int pixelBytes(uint32_t format) { return format == SPA_VIDEO_FORMAT_RGB || format == SPA_VIDEO_FORMAT_BGR ? 3 : 4; }
int stride(const Source& s) { return s.width * pixelBytes(s.format) + s.padding; }

// Writes 0xRRGGBB in the format's byte order; the unused or alpha byte is 0x7f, which a reader must ignore.
void put(uint8_t* p, uint32_t format, uint32_t rgb) {
  uint8_t r = rgb >> 16, g = rgb >> 8, b = rgb;
  switch (format) {
    case SPA_VIDEO_FORMAT_BGRx: case SPA_VIDEO_FORMAT_BGRA: p[0] = b; p[1] = g; p[2] = r; p[3] = 0x7f; break;
    case SPA_VIDEO_FORMAT_RGBx: case SPA_VIDEO_FORMAT_RGBA: p[0] = r; p[1] = g; p[2] = b; p[3] = 0x7f; break;
    case SPA_VIDEO_FORMAT_xRGB: case SPA_VIDEO_FORMAT_ARGB: p[0] = 0x7f; p[1] = r; p[2] = g; p[3] = b; break;
    case SPA_VIDEO_FORMAT_xBGR: case SPA_VIDEO_FORMAT_ABGR: p[0] = 0x7f; p[1] = b; p[2] = g; p[3] = r; break;
    case SPA_VIDEO_FORMAT_RGB: p[0] = r; p[1] = g; p[2] = b; break;
    case SPA_VIDEO_FORMAT_BGR: p[0] = b; p[1] = g; p[2] = r; break;
  }
}

uint32_t colourAt(const Source& s, int x, int y) {
  bool right = x >= s.width / 2, bottom = y >= s.height / 2;
  if (!bottom) return right ? 0x00ff00 : s.topLeft;
  return right ? 0xffffff : 0x0000ff;
}

void onProcess(void* data) {
  auto* s = static_cast<Source*>(data);
  pw_buffer* buffer = pw_stream_dequeue_buffer(s->stream);
  if (!buffer) return;
  spa_buffer* b = buffer->buffer;
  spa_data& d = b->datas[0];
  if (!d.data) {
    pw_stream_queue_buffer(s->stream, buffer);
    return;
  }
  uint64_t n = s->sequence++;
  bool corrupted = s->spoiled && n % 2 == 1;
  bool empty = s->spoiled && !corrupted && n % 3 == 2;
  auto* bytes = static_cast<uint8_t*>(d.data);
  int rowBytes = stride(*s);
  std::memset(bytes, 0x33, static_cast<size_t>(rowBytes) * s->height);
  for (int y = 0; y < s->height; ++y) {
    for (int x = 0; x < s->width; ++x) {
      put(bytes + y * rowBytes + x * pixelBytes(s->format), s->format,
          corrupted || empty ? 0xff00ff : colourAt(*s, x, y));
    }
  }
  d.chunk->offset = 0;
  d.chunk->stride = rowBytes;
  d.chunk->size = empty ? 0 : static_cast<uint32_t>(rowBytes * s->height);
  d.chunk->flags = corrupted ? SPA_CHUNK_FLAG_CORRUPTED : SPA_CHUNK_FLAG_NONE;
  if (auto* header = static_cast<spa_meta_header*>(spa_buffer_find_meta_data(b, SPA_META_Header, sizeof(spa_meta_header)))) {
    header->flags = corrupted ? SPA_META_HEADER_FLAG_CORRUPTED : 0;
    header->seq = n;
    header->pts = -1;
  }
  if (auto* region = static_cast<spa_meta_region*>(spa_buffer_find_meta_data(b, SPA_META_VideoCrop, sizeof(spa_meta_region)))) {
    region->region.position.x = s->cropX;
    region->region.position.y = s->cropY;
    region->region.size.width = s->cropWidth;
    region->region.size.height = s->cropHeight;
  }
  pw_stream_queue_buffer(s->stream, buffer);
}

void onTimer(void* data, uint64_t) {
  auto* s = static_cast<Source*>(data);
  pw_stream_trigger_process(s->stream);
}

void onState(void* data, pw_stream_state old, pw_stream_state state, const char*) {
  auto* s = static_cast<Source*>(data);
  if (!s->announced && (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING)) {
    s->announced = true;
    std::printf("node %u\n", pw_stream_get_node_id(s->stream));
  }
  if (state != old) std::printf("%s\n", pw_stream_state_as_string(state));
  std::fflush(stdout);
  timespec every{0, 20 * 1000 * 1000}, none{0, 0};
  pw_loop_update_timer(pw_thread_loop_get_loop(s->loop), s->timer,
                       state == PW_STREAM_STATE_STREAMING ? &every : &none, &every, false);
}

void onParam(void* data, uint32_t id, const spa_pod* param) {
  auto* s = static_cast<Source*>(data);
  if (id != SPA_PARAM_Format) return;
  if (!param) {
    std::printf("unlinked\n");
    std::fflush(stdout);
    return;
  }
  std::printf("format\n");
  std::fflush(stdout);
  uint8_t bytes[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof(bytes));
  const spa_pod* params[3];
  uint32_t n = 0;
  params[n++] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
      SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
      SPA_POD_Int(stride(*s) * s->height), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride(*s)),
      SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
  params[n++] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
      SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
  if (s->crop) {
    params[n++] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoCrop),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
  }
  pw_stream_update_params(s->stream, params, n);
}

// The one format this source sends, at its size now.
const spa_pod* offer(const Source& s, spa_pod_builder& builder) {
  spa_rectangle size{static_cast<uint32_t>(s.width), static_cast<uint32_t>(s.height)};
  spa_fraction rate{50, 1};
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(s.format),
      SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
}

}  // namespace

int main(int argc, char** argv) {
  Source s;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (arg == "--size" && std::sscanf(value, "%dx%d", &s.width, &s.height) == 2) {
      ++i;
    } else if (arg == "--format" && kFormats.count(value)) {
      s.format = kFormats.at(value);
      ++i;
    } else if (arg == "--padding") {
      s.padding = std::atoi(value);
      ++i;
    } else if (arg == "--crop" && std::sscanf(value, "%d,%d,%d,%d", &s.cropX, &s.cropY, &s.cropWidth, &s.cropHeight) == 4) {
      s.crop = true;
      ++i;
    } else if (arg == "--spoiled") {
      s.spoiled = true;
    } else {
      std::fprintf(stderr, "zandrel-pipewire-source: unknown argument %s\n", arg.c_str());
      return 64;
    }
  }
  pw_init(&argc, &argv);
  s.loop = pw_thread_loop_new("source", nullptr);
  pw_thread_loop_lock(s.loop);
  pw_context* context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
  pw_core* core = context ? pw_context_connect(context, nullptr, 0) : nullptr;
  if (!core) {
    std::fprintf(stderr, "zandrel-pipewire-source: no PipeWire daemon\n");
    return 1;
  }
  s.stream = pw_stream_new(core, "zandrel-test-source",
                           pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_NODE_NAME,
                                             "zandrel-test-source", nullptr));
  static const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = onState;
    e.param_changed = onParam;
    e.process = onProcess;
    return e;
  }();
  pw_stream_add_listener(s.stream, &s.listener, &events, &s);
  s.timer = pw_loop_add_timer(pw_thread_loop_get_loop(s.loop), onTimer, &s);
  uint8_t bytes[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof(bytes));
  const spa_pod* params[] = {offer(s, builder)};
  pw_stream_connect(s.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                    static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
  pw_thread_loop_start(s.loop);
  pw_thread_loop_unlock(s.loop);

  // "colour RRGGBB" changes the top left quadrant from the next buffer on, "size WxH" offers the
  // format at a new size (as a monitor whose mode changed); end of input ends the source.
  char line[128];
  while (std::fgets(line, sizeof(line), stdin)) {
    unsigned colour = 0;
    int width = 0, height = 0;
    if (std::sscanf(line, "colour %x", &colour) == 1) {
      pw_thread_loop_lock(s.loop);
      s.topLeft = colour;
      pw_thread_loop_unlock(s.loop);
    } else if (std::sscanf(line, "size %dx%d", &width, &height) == 2) {
      pw_thread_loop_lock(s.loop);
      s.width = width;
      s.height = height;
      spa_pod_builder resized = SPA_POD_BUILDER_INIT(bytes, sizeof(bytes));
      const spa_pod* offered[] = {offer(s, resized)};
      pw_stream_update_params(s.stream, offered, 1);
      pw_thread_loop_unlock(s.loop);
    }
  }
  pw_thread_loop_stop(s.loop);
  pw_stream_destroy(s.stream);
  pw_core_disconnect(core);
  pw_context_destroy(context);
  pw_thread_loop_destroy(s.loop);
  return 0;
}
