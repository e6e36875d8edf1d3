#include "platform/linux/pipewire/pipewire_stream.h"

#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <limits>
#include <stdexcept>

#include "platform/linux/pipewire/pipewire_library.h"

namespace zandrel::linux::pipewire {

namespace {

// Buffers the producer may fill while one is held here: enough that holding one never starves it.
constexpr int32_t kBuffers = 4;
constexpr int32_t kMinBuffers = 2;
constexpr int32_t kMaxBuffers = 16;

const spa_pod* offeredFormats(spa_pod_builder& builder) {
  spa_rectangle size{1920, 1080};
  spa_rectangle smallest{1, 1};
  spa_rectangle largest{16384, 16384};
  // A screen cast sends a frame when the screen changes, so its rate is variable (0/1); any is taken.
  spa_fraction rate{0, 1};
  spa_fraction slowest{0, 1};
  spa_fraction fastest{1000, 1};
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(11, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_ARGB,
                             SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR, SPA_VIDEO_FORMAT_RGB, SPA_VIDEO_FORMAT_BGR),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest), SPA_FORMAT_VIDEO_framerate,
      SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
}

int32_t clampToInt(uint32_t value) {
  return value > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                              : static_cast<int32_t>(value);
}

Plane planeOf(const spa_data& data) {
  Plane plane;
  plane.bytes = static_cast<const uint8_t*>(data.data);
  plane.size = data.maxsize;
  plane.offset = data.chunk->offset;
  plane.stride = data.chunk->stride;
  plane.chunkSize = data.chunk->size;
  return plane;
}

std::optional<Region> cropOf(spa_buffer* buffer) {
  auto* crop =
      static_cast<spa_meta_region*>(spa_buffer_find_meta_data(buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
  if (!crop || !spa_meta_region_is_valid(crop)) return std::nullopt;
  return Region{crop->region.position.x, crop->region.position.y, clampToInt(crop->region.size.width),
                clampToInt(crop->region.size.height)};
}

}  // namespace

Stream::Stream(Connection& connection, uint32_t node, const std::string& serial) : connection_(connection) {
  const PipeWireClient& pw = pipewireClient();
  // Linked to this node alone: when it goes, the stream is not moved to another video source.
  pw_properties* properties =
      pw.propertiesNew(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Screen",
                       PW_KEY_TARGET_OBJECT, serial.c_str(), PW_KEY_NODE_DONT_RECONNECT, "true", nullptr);
  stream_ = pw.streamNew(connection.core(), "zandrel-desk screen", properties);
  if (!stream_) throw std::runtime_error("PipeWire could not make a stream for the screen cast.");
  static const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = onStateChanged;
    e.param_changed = onParamChanged;
    e.remove_buffer = onRemoveBuffer;
    e.process = onProcess;
    return e;
  }();
  pw.streamAddListener(stream_, &listener_, &events, this);
  uint8_t bytes[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof(bytes));
  const spa_pod* params[] = {offeredFormats(builder)};
  int result = pw.streamConnect(
      stream_, PW_DIRECTION_INPUT, node,
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                   PW_STREAM_FLAG_DONT_RECONNECT),
      params, 1);
  if (result < 0) {
    close();
    throw std::runtime_error("PipeWire could not connect a stream to the screen cast.");
  }
}

Stream::~Stream() { close(); }

void Stream::close() {
  if (!stream_) return;
  // The picture of the held buffer is kept: a caller may still be handed it. The buffer itself goes
  // back to the producer: a producer keeps its buffers from one consumer to the next (Mutter does),
  // and one never given back would be lost to it for good.
  if (held_ && !pictureCurrent_) takeHeld();
  releaseHeld();
  spa_hook_remove(&listener_);
  pipewireClient().streamDestroy(stream_);
  stream_ = nullptr;
  connection_.wake();
}

void Stream::onStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* error) {
  auto* self = static_cast<Stream*>(data);
  self->state_ = state;
  if (state == PW_STREAM_STATE_ERROR) {
    self->failed_ = true;
    self->error_ = error && *error ? error : "unknown error";
  } else if (state == PW_STREAM_STATE_UNCONNECTED && old != PW_STREAM_STATE_UNCONNECTED) {
    // Unlinked after its format was agreed: its node went away. Unlinked before: the session manager
    // found nothing to link it to, the node being no video source.
    if (self->negotiated_) {
      self->ended_ = true;
    } else {
      self->failed_ = true;
      self->error_ = "its node is not a video source that can be read";
    }
  }
  self->connection_.wake();
}

void Stream::onParamChanged(void* data, uint32_t id, const spa_pod* param) {
  auto* self = static_cast<Stream*>(data);
  if (id != SPA_PARAM_Format || !param) return;
  spa_video_info_raw info{};
  if (spa_format_video_raw_parse(param, &info) < 0) return;
  self->format_ = Layout{orderOf(info.format), clampToInt(info.size.width), clampToInt(info.size.height)};
  self->negotiated_ = true;

  uint8_t bytes[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof(bytes));
  const spa_pod* params[3];
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
      SPA_POD_CHOICE_RANGE_Int(kBuffers, kMinBuffers, kMaxBuffers), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
      SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
  params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
      SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
  params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoCrop),
      SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
  pipewireClient().streamUpdateParams(self->stream_, params, 3);
}

bool Stream::usable(pw_buffer* buffer) const {
  spa_buffer* b = buffer->buffer;
  if (!b || b->n_datas < 1) return false;
  const spa_data& data = b->datas[0];
  if ((data.type != SPA_DATA_MemFd && data.type != SPA_DATA_MemPtr) || !data.data || !data.chunk) return false;
  // An empty chunk carries metadata alone (a screen cast sends one when only the pointer moved).
  if (data.chunk->size == 0 || (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) return false;
  auto* header = static_cast<spa_meta_header*>(spa_buffer_find_meta_data(b, SPA_META_Header, sizeof(spa_meta_header)));
  if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) return false;
  return usableStride(planeOf(data), format_.order, format_.width, format_.height) != 0;
}

void Stream::onProcess(void* data) {
  auto* self = static_cast<Stream*>(data);
  const PipeWireClient& pw = pipewireClient();
  // Of the buffers waiting, the newest whole one is kept; every other goes back to the producer.
  pw_buffer* newest = nullptr;
  while (pw_buffer* buffer = pw.streamDequeueBuffer(self->stream_)) {
    if (!self->usable(buffer)) {
      pw.streamQueueBuffer(self->stream_, buffer);
      continue;
    }
    if (newest) pw.streamQueueBuffer(self->stream_, newest);
    newest = buffer;
  }
  if (!newest) return;
  self->releaseHeld();
  self->held_ = newest;
  self->heldFormat_ = self->format_;
  self->pictureCurrent_ = false;
  self->connection_.wake();
}

void Stream::onRemoveBuffer(void* data, pw_buffer* buffer) {
  // Buffers go when the format changes or the stream ends; the picture of the held one is copied first.
  auto* self = static_cast<Stream*>(data);
  if (buffer != self->held_) return;
  if (!self->pictureCurrent_) self->takeHeld();
  self->held_ = nullptr;
}

void Stream::releaseHeld() {
  if (!held_) return;
  pipewireClient().streamQueueBuffer(stream_, held_);
  held_ = nullptr;
}

void Stream::takeHeld() {
  spa_buffer* b = held_->buffer;
  const Layout& f = heldFormat_;
  picture_ = copyRegion(planeOf(b->datas[0]), f.order, f.width, f.height, cropWithin(cropOf(b), f.width, f.height));
  pictureCurrent_ = true;
}

PixelBuffer Stream::picture() {
  if (held_ && !pictureCurrent_) takeHeld();
  return picture_;
}

}  // namespace zandrel::linux::pipewire
