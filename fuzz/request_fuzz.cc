// Fuzzes the request path: lines of any bytes go through handle() with a simulated desktop behind
// it. Fails on a crash or sanitizer report, on a reply that is not one valid JSON line, and on a
// request that is answered when it should not be or not answered when it should.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "desk/base/state.h"
#include "desk/server/protocol.h"
#include "platform/sim/sim_desktop.h"

namespace {

using zandrel::Json;

struct Lines : zandrel::LineSink {
  std::vector<std::string> writes;
  void write(std::string_view bytes) override { writes.emplace_back(bytes); }
};

// A small desktop worth operating: two displays, two apps with a window each, one in front.
void buildScene(zandrel::sim::SimDesktop& desktop) {
  uint32_t main = desktop.displays.add({0, 0, 1440, 900});
  desktop.displays.add({1440, 0, 1280, 1024});
  desktop.displays.setMain(main);
  desktop.apps.add(101, "Editor");
  desktop.apps.add(202, "Terminal");
  desktop.apps.openWindow(101, "notes.txt - Editor", {40, 40, 800, 600});
  desktop.apps.openWindow(202, "Terminal", {300, 200, 700, 500});
  desktop.apps.setFront(202);
}

// What handle() must treat as a request: a line that is one JSON object. Nesting beyond the limit
// is refused by design, so such lines are left out of the check.
enum class Expect { kReply, kNone, kEither };

Expect expectation(std::string_view line) {
  if (line.empty() || line.find('\0') != std::string_view::npos) return Expect::kNone;
  Json parsed = Json::parse(line, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return Expect::kNone;
  size_t opens = 0;
  for (char c : line) opens += c == '[' || c == '{';
  return opens > static_cast<size_t>(zandrel::kMaxRequestDepth) ? Expect::kEither : Expect::kReply;
}

void check(bool condition, const char* what, std::string_view line) {
  if (condition) return;
  std::fprintf(stderr, "request_fuzz: %s for line of %zu bytes\n", what, line.size());
  std::abort();
}

void handleOne(zandrel::DeskState& state, zandrel::Platform& platform, std::string_view line) {
  Lines out;
  zandrel::handle(state, platform, out, line);
  Expect expected = expectation(line);
  if (expected == Expect::kNone) check(out.writes.empty(), "a reply to a line that is not a request", line);
  if (expected == Expect::kReply) check(out.writes.size() == 1, "no single reply to a request", line);
  if (out.writes.empty()) return;
  // A reply is one write: the JSON and its line feed.
  const std::string& written = out.writes[0];
  check(out.writes.size() == 1 && !written.empty() && written.back() == '\n', "a reply not ending its line", line);
  std::string_view json(written.data(), written.size() - 1);
  check(json.find('\n') == std::string_view::npos, "a line feed inside a reply", line);
  Json reply = Json::parse(json, nullptr, false);
  check(!reply.is_discarded() && reply.is_object() && reply.contains("ok") && reply.contains("id"),
        "a reply that is not a reply object", line);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Captures write their copies to the temporary directory: give them a private one.
  std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-fuzz-XXXXXX").string();
  // Without it the captures would land in the shared temporary directory, run after run.
  if (!mkdtemp(pattern.data())) {
    std::perror("request_fuzz: cannot make a private temporary directory");
    std::exit(1);
  }
  setenv("TMPDIR", pattern.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zandrel::sim::SimDesktop desktop;
  buildScene(desktop);
  zandrel::DeskState state;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Several lines per input, so that state carried between requests (the mapping after a capture,
  // held keys) is exercised too.
  while (!input.empty()) {
    size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    handleOne(state, desktop.platform(), line);
    if (state.exitAfterReply || end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  // Captures no "ocr" consumed stay behind by design; remove them between inputs.
  if (const char* tmp = std::getenv("TMPDIR")) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(tmp, error)) std::filesystem::remove(entry, error);
  }
  return 0;
}
