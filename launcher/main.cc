// zandrel-open: opens an application by name, a file or a URL, the way the tool server expects of
// its platform's opener:
//   zandrel-open -a NAME [FILE...] [--args ARGUMENT...]
//   zandrel-open TARGET [FILE...] [--args ARGUMENT...]
// It exits 0 once the request is under way, else non-zero with a one-line reason on its output.
// Every argument reaches the application as it came, whatever spaces, quotes or shell syntax it holds.

#include <glib.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "launcher/exec_line.h"
#include "launcher/spawn.h"
#include "platform/linux/system/desktop_entries.h"

namespace zandrel::launcher {

namespace {

using linux::DesktopEntries;
using linux::DesktopEntry;

// The default handler usually hands the target over and ends at once; a handler that stays in the
// foreground is taken to have accepted it.
constexpr int kHandlerWaitMs = 1000;

struct Request {
  std::optional<std::string> name;    // -a NAME
  std::vector<std::string> targets;   // the URL or path, or files for the named application
  std::vector<std::string> appArgs;   // everything after --args
};

int fail(const std::string& reason, int status = 1) {
  std::printf("%s\n", reason.c_str());
  return status;
}

std::optional<Request> parse(int argc, char** argv) {
  Request request;
  int i = 1;
  if (i < argc && std::string(argv[i]) == "-a") {
    if (i + 1 >= argc) return std::nullopt;
    request.name = argv[i + 1];
    i += 2;
  }
  for (; i < argc; ++i) {
    if (std::string(argv[i]) == "--args") {
      request.appArgs.assign(argv + i + 1, argv + argc);
      break;
    }
    request.targets.emplace_back(argv[i]);
  }
  if (!request.name && request.targets.empty()) return std::nullopt;
  return request;
}

std::string folded(const std::string& text) {
  gchar* fold = g_utf8_casefold(text.c_str(), -1);
  std::string out = fold ? fold : "";
  g_free(fold);
  return out;
}

// By desktop id (with or without ".desktop"), then by Name ignoring case (menu entries before
// hidden ones), then by the program its Exec line starts.
const DesktopEntry* resolve(DesktopEntries& entries, const std::string& name) {
  entries.refresh();
  if (const DesktopEntry* entry = entries.byId(name)) return entry;
  if (const DesktopEntry* entry = entries.byId(name + ".desktop")) return entry;
  std::string wanted = folded(name);
  const DesktopEntry* hidden = nullptr;
  for (const DesktopEntry& entry : entries.all()) {
    if (folded(entry.name) != wanted) continue;
    if (entry.shown) return &entry;
    if (!hidden) hidden = &entry;
  }
  return hidden ? hidden : entries.byProgram(name);
}

int startEntry(const DesktopEntry& entry, const std::vector<std::string>& items) {
  std::optional<std::vector<std::string>> command = execArguments({entry.exec, entry.name, entry.icon, entry.path}, items);
  if (!command) return fail("The application '" + entry.name + "' has no command line to start.");
  if (isChromiumEngine(command->front())) command->insert(command->begin() + 1, "--force-renderer-accessibility");
  if (entry.terminal) command->insert(command->begin(), {"x-terminal-emulator", "-e"});
  auto started = spawnDetached(*command);
  if (auto* reason = std::get_if<std::string>(&started)) return fail(*reason);
  return 0;
}

std::string handlerFailure(int status, const std::string& target) {
  switch (status) {
    case 2: return "The file " + target + " does not exist.";
    case 3: return "No application is set up to open " + target + ".";
    default: return "Could not open " + target + " (xdg-open status " + std::to_string(status) + ").";
  }
}

int openWithHandler(const std::string& target) {
  auto started = spawnDetached({"xdg-open", target});
  if (auto* reason = std::get_if<std::string>(&started)) return fail(*reason);
  std::optional<int> status = waitFor(std::get<pid_t>(started), kHandlerWaitMs);
  if (!status || *status == 0) return 0;
  return fail(handlerFailure(*status, target));
}

int open(const Request& request) {
  std::vector<std::string> items = request.targets;
  if (request.name) {
    DesktopEntries entries(linux::readDesktopEntry);
    const DesktopEntry* entry = resolve(entries, *request.name);
    if (!entry) return fail("Unable to find application named '" + *request.name + "'");
    items.insert(items.end(), request.appArgs.begin(), request.appArgs.end());
    return startEntry(*entry, items);
  }
  // A desktop entry file is the application itself, as a bundle path is elsewhere.
  if (request.targets.front().ends_with(".desktop")) {
    if (std::optional<DesktopEntry> entry = linux::readDesktopEntry(request.targets.front())) {
      items.erase(items.begin());
      items.insert(items.end(), request.appArgs.begin(), request.appArgs.end());
      return startEntry(*entry, items);
    }
  }
  return openWithHandler(request.targets.front());
}

}  // namespace

}  // namespace zandrel::launcher

int main(int argc, char** argv) {
  std::optional<zandrel::launcher::Request> request = zandrel::launcher::parse(argc, argv);
  if (!request) {
    return zandrel::launcher::fail("Usage: zandrel-open -a NAME [FILE...] [--args ARGUMENT...] | TARGET [--args ARGUMENT...]");
  }
  return zandrel::launcher::open(*request);
}
