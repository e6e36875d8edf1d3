#pragma once

#include <pipewire/pipewire.h>

namespace zandrel::linux::pipewire {

// libpipewire, opened the first time a frame is asked for: a session that never reads a screen cast
// maps none of it. Only the functions the library exports are here; the core's, the registry's and
// the loop's methods (pw_core_sync, pw_loop_add_timer, ...) are inline calls through the objects'
// own method tables and need no symbol.
struct PipeWireClient {
  decltype(&pw_init) init;
  decltype(&pw_log_set) logSet;
  decltype(&pw_log_set_level) logSetLevel;
  decltype(&pw_thread_loop_new) threadLoopNew;
  decltype(&pw_thread_loop_destroy) threadLoopDestroy;
  decltype(&pw_thread_loop_start) threadLoopStart;
  decltype(&pw_thread_loop_stop) threadLoopStop;
  decltype(&pw_thread_loop_lock) threadLoopLock;
  decltype(&pw_thread_loop_unlock) threadLoopUnlock;
  decltype(&pw_thread_loop_signal) threadLoopSignal;
  decltype(&pw_thread_loop_get_time) threadLoopGetTime;
  decltype(&pw_thread_loop_timed_wait_full) threadLoopTimedWaitFull;
  decltype(&pw_thread_loop_get_loop) threadLoopGetLoop;
  decltype(&pw_context_new) contextNew;
  decltype(&pw_context_destroy) contextDestroy;
  decltype(&pw_context_connect) contextConnect;
  decltype(&pw_context_connect_fd) contextConnectFd;
  decltype(&pw_core_disconnect) coreDisconnect;
  decltype(&pw_proxy_destroy) proxyDestroy;
  decltype(&pw_properties_new) propertiesNew;
  decltype(&pw_stream_new) streamNew;
  decltype(&pw_stream_destroy) streamDestroy;
  decltype(&pw_stream_add_listener) streamAddListener;
  decltype(&pw_stream_connect) streamConnect;
  decltype(&pw_stream_update_params) streamUpdateParams;
  decltype(&pw_stream_dequeue_buffer) streamDequeueBuffer;
  decltype(&pw_stream_queue_buffer) streamQueueBuffer;
};

// The library, initialised once, with its log silenced unless PIPEWIRE_DEBUG asks for it. Throws
// std::runtime_error naming the library when it cannot be loaded; a later call tries again.
const PipeWireClient& pipewireClient();

}  // namespace zandrel::linux::pipewire
