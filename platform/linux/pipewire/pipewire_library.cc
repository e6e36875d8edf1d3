#include "platform/linux/pipewire/pipewire_library.h"

#include <cstdarg>
#include <cstdlib>

#include "platform/loading/lazy_library.h"

namespace zandrel::linux::pipewire {

namespace {

// The library logs warnings (a failed connection, a stream in error) on standard error, where this
// program writes nothing: every failure reaches the caller as a sentence instead. This log drops
// every line, whatever level the library or its configuration files set.
void dropLine(void*, enum spa_log_level, const char*, int, const char*, const char*, ...) {}
void dropLineV(void*, enum spa_log_level, const char*, int, const char*, const char*, va_list) {}
void dropTopicLine(void*, enum spa_log_level, const struct spa_log_topic*, const char*, int, const char*,
                   const char*, ...) {}
void dropTopicLineV(void*, enum spa_log_level, const struct spa_log_topic*, const char*, int, const char*,
                    const char*, va_list) {}
void noTopic(void*, struct spa_log_topic*) {}

const spa_log_methods kDropAll{SPA_VERSION_LOG_METHODS, dropLine, dropLineV, dropTopicLine, dropTopicLineV, noTopic};
spa_log silentLog{{SPA_TYPE_INTERFACE_Log, SPA_VERSION_LOG, {&kDropAll, nullptr}}, SPA_LOG_LEVEL_NONE};

// PIPEWIRE_DEBUG is how a developer asks the library for its log; then it goes where the library
// sends it (standard error, or the file PIPEWIRE_LOG names).
bool logAskedFor() {
  const char* debug = std::getenv("PIPEWIRE_DEBUG");
  return debug && *debug;
}

}  // namespace

const PipeWireClient& pipewireClient() {
  static LazyLibrary library("The PipeWire client library", "libpipewire-0.3.so.0");
  static const PipeWireClient client = [] {
    PipeWireClient c{
        ZANDREL_LAZY_FUNCTION(library, pw_init),
        ZANDREL_LAZY_FUNCTION(library, pw_log_set),
        ZANDREL_LAZY_FUNCTION(library, pw_log_set_level),
        ZANDREL_LAZY_FUNCTION(library, pw_thread_loop_new),
        ZANDREL_LAZY_FUNCTION(library, pw_thread_loop_destroy),
        ZANDREL_LAZY_FUNCTION(library, pw_thread_loop_start),
        ZANDREL_LAZY_FUNCTION(library, pw_thread_loop_stop),
        ZANDREL_LAZY_FUNCTION(library, pw_thread_loop_lock),
        ZANDREL_LAZY_FUNCTION(library, pw_thread_loop_unlock),
        ZANDREL_LAZY_FUNCTION(library, pw_thread_loop_signal),
        ZANDREL_LAZY_FUNCTION(library, pw_thread_loop_get_time),
        ZANDREL_LAZY_FUNCTION(library, pw_thread_loop_timed_wait_full),
        ZANDREL_LAZY_FUNCTION(library, pw_thread_loop_get_loop),
        ZANDREL_LAZY_FUNCTION(library, pw_context_new),
        ZANDREL_LAZY_FUNCTION(library, pw_context_destroy),
        ZANDREL_LAZY_FUNCTION(library, pw_context_connect),
        ZANDREL_LAZY_FUNCTION(library, pw_context_connect_fd),
        ZANDREL_LAZY_FUNCTION(library, pw_core_disconnect),
        ZANDREL_LAZY_FUNCTION(library, pw_proxy_destroy),
        ZANDREL_LAZY_FUNCTION(library, pw_properties_new),
        ZANDREL_LAZY_FUNCTION(library, pw_stream_new),
        ZANDREL_LAZY_FUNCTION(library, pw_stream_destroy),
        ZANDREL_LAZY_FUNCTION(library, pw_stream_add_listener),
        ZANDREL_LAZY_FUNCTION(library, pw_stream_connect),
        ZANDREL_LAZY_FUNCTION(library, pw_stream_update_params),
        ZANDREL_LAZY_FUNCTION(library, pw_stream_dequeue_buffer),
        ZANDREL_LAZY_FUNCTION(library, pw_stream_queue_buffer),
    };
    c.init(nullptr, nullptr);
    if (!logAskedFor()) {
      c.logSet(&silentLog);
      c.logSetLevel(SPA_LOG_LEVEL_NONE);
    }
    return c;
  }();
  return client;
}

}  // namespace zandrel::linux::pipewire
