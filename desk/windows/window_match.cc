/*
 * Picks one open window from the arguments of a tool call. A handle is looked up by id; otherwise
 * a text query is normalised once, scored against each window by a ladder of rules, and the
 * highest total wins. The front window gets a bonus on top of its score, and it is the answer
 * itself when the arguments hold neither a handle nor a query. windowScore runs the same ladder
 * for one window, without the bonus.
 */
#include "desk/windows/window_match.h"

#include <optional>

#include "desk/base/args.h"
#include "desk/base/target_error.h"
#include "desk/base/text.h"

namespace zandrel {

namespace {

// The window the user is working in gets this much on top of its score.
constexpr int kFrontBonus = 15;
// How many windows a no-match error lists.
constexpr size_t kListedInError = 15;
// Loose comparisons of squashed text start at this many characters.
constexpr size_t kMinSquashedQuery = 3;

struct Query {
  std::string needle;
  std::string squashed;
  std::vector<std::string> words;
};

Query prepare(const std::string& query) {
  Query q;
  q.needle = lowercased(trimHorizontal(query));
  q.squashed = squash(query);
  q.words = splitWords(q.needle, " -_.");
  return q;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The first rule that hits returns, so the order of the rules is the ranking: "Inbox" against the
// title "Inbox (3) - Mail" stops at the prefix rule with 80. An empty needle is a prefix of every
// title, so a blank query makes every window a candidate, and an untitled one scores 100.
int score(const Query& q, const WindowInfo& window) {
  std::string title = lowercased(window.title);
  std::string owner = lowercased(window.owner);
  std::string squashedOwner = squash(window.owner);
  bool longSquash = characterCount(q.squashed) >= kMinSquashedQuery;
  if (title == q.needle) return 100;
  if (owner == q.needle || squashedOwner == q.squashed) return 90;
  if (title.starts_with(q.needle)) return 80;
  if (contains(title, q.needle)) return 70;
  if (longSquash && contains(squashedOwner, q.squashed)) return 60;
  // The words may be spread over title and owner in any order. A lone word does not get this
  // far-reaching check, so "co" against the owner "Code" stays at 0.
  if (q.words.size() >= 2) {
    bool all = true;
    for (const std::string& word : q.words) all = all && (contains(title, word) || contains(owner, word));
    if (all) return 50;
  }
  if (longSquash && contains(squash(window.title), q.squashed)) return 45;
  return 0;
}

std::string openWindowsList(const std::vector<WindowInfo>& windows) {
  std::string list;
  for (size_t i = 0; i < windows.size() && i < kListedInError; ++i) {
    if (i > 0) list += ", ";
    list += windows[i].owner + ": " + windows[i].title;
  }
  return list;
}

// The first key present decides, even when its text is blank; the later keys are then not tried.
std::optional<std::string> chosenQuery(const Json& args) {
  for (const char* key : {"title", "name", "app"}) {
    if (has(args, key)) return str(args, key);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> splitWords(const std::string& text, std::string_view separators) {
  std::vector<std::string> words;
  std::string current;
  for (char c : text) {
    if (separators.find(c) != std::string_view::npos) {
      if (!current.empty()) words.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is emptied before it collects the next
      // word.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

int windowScore(const std::string& query, const WindowInfo& window) { return score(prepare(query), window); }

WindowInfo findWindow(Platform& platform, const Json& args) {
  std::vector<WindowInfo> windows = topWindows(platform);
  if (has(args, "handle")) {
    // The range is that of a 32-bit id. A handle that is not in the list ends in an error instead
    // of trying the title, so a call cannot land on a window other than the one it named.
    int64_t handle = whole(args, "handle", std::nullopt, {0, 0xFFFFFFFFLL});
    for (const WindowInfo& window : windows) {
      if (window.id == handle) return window;
    }
    throw TargetError("Window " + std::to_string(handle) +
                      " is not open any more (or is hidden). Call list_windows for the current ones.");
  }
  std::optional<std::string> query = chosenQuery(args);
  // Without a front window there is nothing to fall back on, and no window gets the bonus.
  std::optional<WindowInfo> frontInfo = frontWindowOf(platform, windows);
  if (!query) {
    if (!frontInfo) throw TargetError("No window is open");
    return *frontInfo;
  }
  Query q = prepare(*query);
  std::optional<uint32_t> front;
  if (frontInfo) front = frontInfo->id;
  int best = 0;
  const WindowInfo* bestWindow = nullptr;
  for (const WindowInfo& window : windows) {
    int total = score(q, window);
    // Dropped before the bonus is added, or the front window would match any query with 15.
    if (total == 0) continue;
    // A front prefix match reaches 95 and still loses to an exact title at 100, but a front owner
    // match reaches 105 and beats it.
    if (front && *front == window.id) total += kFrontBonus;
    // Strictly greater, so of equal totals the window earlier in the list is kept.
    if (total > best) {
      best = total;
      bestWindow = &window;
    }
  }
  if (bestWindow) return *bestWindow;
  throw TargetError("No open window matches \"" + *query + "\". Open windows: " + openWindowsList(windows));
}

}  // namespace zandrel
