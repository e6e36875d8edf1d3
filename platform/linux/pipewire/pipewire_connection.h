#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <pipewire/pipewire.h>

namespace zandrel::linux::pipewire {

using Clock = std::chrono::steady_clock;

// The connection to the session's PipeWire daemon (the default remote of XDG_RUNTIME_DIR, or the
// socket an opener hands over, such as the screen sharing portal's, which sees only the nodes it
// shared) and the thread that runs its loop. Every member but the constructor and the destructor is called with the
// loop locked (Locked below); the loop's own callbacks run locked too. Waits release the lock and
// end at a deadline, so a silent daemon costs a caller its time limit and never more.
class Connection {
public:
  // A socket to the daemon, new for each connection and the connection's to close; called with the
  // loop locked. Throws std::runtime_error with a sentence when there is none.
  using Opener = std::function<int()>;

  // Starts the loop's thread; connects nothing yet. Without an opener, each connection goes to the
  // session's default daemon. Throws std::runtime_error when libpipewire cannot be loaded or its
  // thread not started.
  explicit Connection(Opener opener = {});
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connected, with the daemon's node list read; connects when not. Throws std::runtime_error with
  // a sentence when no daemon runs or it does not answer before the deadline.
  void ensure(Clock::time_point deadline);
  // Connected to a daemon that has not gone away since.
  bool connected() const { return core_ && !broken_; }
  // The daemon went away (or broke the protocol): the connection and every stream on it are dead.
  bool broken() const { return core_ && broken_; }
  // One round trip: every event the daemon sent before it has been handled (a node announced
  // elsewhere a moment ago is in the list now). False when no answer came before the deadline.
  bool sync(Clock::time_point deadline);
  // Closes the connection (the streams on it must be gone first).
  void disconnect();

  pw_core* core() const { return core_; }
  pw_loop* loop() const;

  // The serial of this node (the name WirePlumber links a stream to), nothing when there is none.
  const std::string* node(uint32_t id) const;
  // Called, locked, when a node leaves the daemon's list.
  void onNodeRemoved(std::function<void(uint32_t)> removed) { nodeRemoved_ = std::move(removed); }

  // Waits until done() holds or the deadline passes; done() is asked again after each wake-up.
  // Returns done()'s last answer.
  bool waitUntil(Clock::time_point deadline, const std::function<bool()>& done);
  // Wakes every waiter: something they wait for may have happened.
  void wake();

  void lock();
  void unlock();

private:
  static void onCoreDone(void* data, uint32_t id, int seq);
  static void onCoreError(void* data, uint32_t id, int seq, int res, const char* message);
  static void onGlobal(void* data, uint32_t id, uint32_t permissions, const char* type, uint32_t version,
                       const spa_dict* props);
  static void onGlobalRemove(void* data, uint32_t id);

  Opener opener_;
  pw_thread_loop* thread_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_registry* registry_ = nullptr;
  spa_hook coreListener_{};
  spa_hook registryListener_{};
  int syncSeq_ = -1;
  bool answered_ = false;  // the daemon answered the last sync
  bool ready_ = false;     // the node list has been read through once
  bool connecting_ = false;  // a caller is waiting for the daemon's first answer
  bool broken_ = false;
  std::map<uint32_t, std::string> nodes_;
  std::function<void(uint32_t)> nodeRemoved_;
};

// The loop locked for the life of this object.
class Locked {
public:
  explicit Locked(Connection& connection) : connection_(connection) { connection_.lock(); }
  ~Locked() { connection_.unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

private:
  Connection& connection_;
};

}  // namespace zandrel::linux::pipewire
