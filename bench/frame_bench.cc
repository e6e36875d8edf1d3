// Measures a JSON-lines server the way the host uses it: time from exec to the ready line, resident
// memory once idle, and strict request/reply round trips of "ping" per second through pipes.
// With --peer-exit, every start is followed by one run of the peer command (words split on spaces),
// timed from exec to its exit, so that both meet the machine's load alike.
//
//   frame_bench [--starts N] [--pings N] [--peer-exit "PEER ARG..."] -- COMMAND [ARG]...

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs a command with its standard input and output on pipes and takes two sets of figures from
// it. First the command is started and finished repeatedly, each start timed up to its first line
// and memory read on the first run; then one process stays alive and answers numbered requests,
// one at a time. Child holds the pid, both pipe ends and the bytes read ahead, so start comes
// first, lines are exchanged next and finish comes last. Results go to standard output, complaints
// to standard error.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// No destructor releases anything: each started child needs finish, or the closes and waitpid that
// exitMs does itself.
struct Child {
  pid_t pid = -1;
  int in = -1;   // its standard input
  int out = -1;  // its standard output
  // Bytes read beyond the last returned line; readLine looks here before it reads again.
  std::string buffer;

  // The argument list must end with a null pointer. Any failure here ends the whole benchmark with
  // status 2.
  static Child start(std::vector<char*>& argv) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    // The child must not keep the write end of its own input, or it would never see end of file
    // there.
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    Child child;
    if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "cannot start %s\n", argv[0]);
      std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    // With the child's ends closed here, read returns 0 once the child has gone instead of
    // blocking on a write end we still hold.
    close(toChild[0]);
    close(fromChild[1]);
    child.in = toChild[1];
    child.out = fromChild[0];
    return child;
  }

  // User and system time the child has used so far, all its threads together.
  double cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from the last one.
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size() && fields.size() < 13) {
      size_t space = text.find(' ', at);
      fields.push_back(text.substr(at, space - at));
      at = space == std::string::npos ? text.size() : space + 1;
    }
    if (fields.size() < 13) return 0;
    // Field 0 here is the process state, the third in the file, so 11 and 12 are user and system
    // time in clock ticks. At 100 ticks a second, 250 ticks give 2.5 s.
    double ticks = std::stod(fields[11]) + std::stod(fields[12]);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  // Blocks until a whole line is there and returns it without its newline. End of output or a read
  // error ends the benchmark.
  std::string readLine() {
    for (;;) {
      size_t newline = buffer.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffer.substr(0, newline);
        buffer.erase(0, newline + 1);
        return line;
      }
      char chunk[65536];
      ssize_t n = read(out, chunk, sizeof chunk);
      if (n <= 0) {
        std::fprintf(stderr, "server closed its output\n");
        std::exit(2);
      }
      buffer.append(chunk, static_cast<size_t>(n));
    }
  }

  // A pipe may take only part of the line, so the rest is written in further rounds. The caller
  // supplies the newline.
  void send(const std::string& line) {
    const char* p = line.data();
    size_t left = line.size();
    while (left) {
      ssize_t n = write(in, p, left);
      if (n <= 0) std::exit(2);
      p += n;
      left -= static_cast<size_t>(n);
    }
  }

  // The number is followed by a unit, at which stol stops; -1 means that the line was not found.
  long residentKb() const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
  }

  // Closing its input is the only signal to stop, so waitpid blocks until the child exits by
  // itself.
  void finish() {
    close(in);
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
  }
};

// Runs of spaces yield no empty words, and quotes have no meaning: "a  b" gives a and b.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t space = text.find(' ', at);
    if (space == std::string::npos) space = text.size();
    if (space > at) out.push_back(text.substr(at, space - at));
    at = space + 1;
  }
  return out;
}

// Milliseconds from exec to the exit of the command, its output read and dropped.
double exitMs(std::vector<char*>& argv) {
  auto begin = Clock::now();
  Child child = Child::start(argv);
  close(child.in);
  char chunk[4096];
  // Draining to end of file before waiting keeps a talkative command from blocking on a full pipe.
  while (read(child.out, chunk, sizeof chunk) > 0) {
  }
  close(child.out);
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "%s failed\n", argv[0]);
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// Needs at least one value. For an even count it takes the upper of the middle two: of four
// values, the third smallest.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int starts = 50, pings = 20000;
  std::vector<std::string> peer;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!std::strcmp(argv[i], "--starts") && i + 1 < argc) starts = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--pings") && i + 1 < argc) pings = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--peer-exit") && i + 1 < argc) peer = words(argv[++i]);
  }
  std::vector<char*> peerArgv;
  // These pointers lead into the strings of peer, which must stay unchanged from here on.
  for (std::string& word : peer) peerArgv.push_back(word.data());
  peerArgv.push_back(nullptr);
  if (i + 1 >= argc) {
    std::fprintf(stderr, "usage: frame_bench [--starts N] [--pings N] -- COMMAND [ARG]...\n");
    return 2;
  }
  std::vector<char*> command(argv + i + 1, argv + argc);
  command.push_back(nullptr);
  // A write to a dead server then fails with an error that send handles, instead of killing the
  // benchmark.
  signal(SIGPIPE, SIG_IGN);

  std::vector<double> startMs, peerMs;
  long rssKb = 0;
  for (int run = 0; run < starts; ++run) {
    auto begin = Clock::now();
    Child child = Child::start(command);
    std::string ready = child.readLine();
    startMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    if (run == 0 && ready != "{\"ready\":true}") std::fprintf(stderr, "unexpected first line: %s\n", ready.c_str());
    // The start time is already recorded, so this pause lets the first server settle before its
    // memory is read without lengthening the figure.
    usleep(run == 0 ? 200000 : 0);
    if (run == 0) rssKb = child.residentKb();
    child.finish();
    if (!peer.empty()) peerMs.push_back(exitMs(peerArgv));
  }
  if (!peerMs.empty()) std::printf("peer_exec_to_exit_median_ms %.2f\n", median(peerMs));

  Child child = Child::start(command);
  // The ready line must be consumed here, or it would be taken for the reply to the first ping.
  child.readLine();
  auto begin = Clock::now();
  for (int n = 0; n < pings; ++n) {
    child.send("{\"id\":" + std::to_string(n) + ",\"op\":\"ping\"}\n");
    std::string reply = child.readLine();
    if (reply.find("\"pong\"") == std::string::npos) {
      std::fprintf(stderr, "bad reply: %s\n", reply.c_str());
      return 1;
    }
  }
  double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  // Must come before finish: once the child is reaped, its /proc entry is gone.
  double cpuSeconds = child.cpuSeconds();
  child.finish();

  std::printf("start_to_ready_median_ms %.2f\nidle_rss_kb %ld\npings_per_second %.0f\ncpu_us_per_ping %.1f\n",
              median(startMs), rssKb, pings > 0 ? pings / seconds : 0.0, pings > 0 ? cpuSeconds * 1e6 / pings : 0.0);
  return 0;
}
