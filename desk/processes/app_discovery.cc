/*
 * Finds the installed application that a loosely typed name most likely means. The query is
 * reduced once to a squashed form and a list of words, and each name is scored against these by
 * tests that run from strict to loose, so the first that holds decides. findApp keeps the best
 * score over a freshly read list.
 */
#include "desk/processes/app_discovery.h"

#include <unicode/utf8.h>

#include "desk/base/args.h"
#include "desk/base/text.h"
#include "desk/base/unicode_library.h"
#include "desk/windows/window_match.h"

namespace zandrel {

namespace {

// Unlike window titles, application names keep their periods whole ("Node.js" is one word).
constexpr std::string_view kAppSeparators = " -_";

// Looks at the first code point only. U8_NEXT yields a negative value for malformed UTF-8, which
// counts as not numeric.
bool isNumeric(const std::string& character) {
  UChar32 first = 0;
  int32_t at = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), at, static_cast<int32_t>(character.size()), first);
  return first >= 0 && unicode().intPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The query's forms, worked out once per lookup rather than once per application.
struct Query {
  std::string squashed;
  std::vector<std::string> words;
};

// The squashed query must not be empty: an empty string is a prefix of every name and would score
// 80. Both callers check this first.
int scoreFor(const Query& query, const std::string& name) {
  std::string squashed = squash(name);
  if (squashed == query.squashed) return 100;
  if (squashed.starts_with(query.squashed)) return 80;
  if (squashed.find(query.squashed) != std::string::npos) return 60;
  std::string lower = lowercased(name);
  bool allWords = !query.words.empty();
  // Words may come in any order and match inside longer ones: "word micro" scores 50 for
  // "Microsoft Word".
  for (const std::string& word : query.words) allWords = allWords && lower.find(word) != std::string::npos;
  if (allWords) return 50;
  std::string initials = appInitials(name);
  // "mw" reaches "Microsoft Word" here. Names with a single initial are left out, or one letter
  // would be enough to match them.
  if (characterCount(initials) >= 2 && initials.starts_with(query.squashed)) return 45;
  return 0;
}

}  // namespace

std::vector<InstalledApp> installedApps(Platform& platform) {
  return platform.workspace.installedApplications();
}

std::string appInitials(const std::string& name) {
  std::string initials;
  for (const std::string& word : splitWords(name, kAppSeparators)) {
    initials += lowercased(firstCharacters(word, 1));
  }
  for (const std::string& character : characters(name)) {
    if (isNumeric(character)) initials += character;
  }
  return initials;
}

int appScore(const std::string& query, const std::string& name) {
  Query q{squash(query), splitWords(lowercased(query), kAppSeparators)};
  return q.squashed.empty() ? 0 : scoreFor(q, name);
}

std::optional<InstalledApp> findApp(Platform& platform, const std::string& query) {
  Query q{squash(query), splitWords(lowercased(query), kAppSeparators)};
  if (q.squashed.empty()) return std::nullopt;
  std::optional<InstalledApp> best;
  int bestScore = 0;
  size_t bestLength = 0;
  for (InstalledApp& app : installedApps(platform)) {
    int score = scoreFor(q, app.name);
    if (score == 0 || score < bestScore) continue;
    size_t length = characterCount(app.name);
    // An equal score wins only with a strictly shorter name, so of two equally long names the one
    // found first stays.
    if (score == bestScore && length >= bestLength) continue;
    bestScore = score;
    bestLength = length;
    best = std::move(app);
  }
  return best;
}

}  // namespace zandrel
