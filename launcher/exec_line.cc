/*
 * Turns an Exec value into an argument list without a shell. The value is first split into words,
 * which undoes the quoting, and the words then pass in order through one Expander that replaces
 * their field codes. Splitting has to come first, so that spaces and quotes inside an item or a
 * name are not read as syntax. The Expander remembers across words whether the items were placed,
 * which decides if they are appended at the end.
 */
#include "launcher/exec_line.h"

namespace zandrel::launcher {

namespace {

struct Word {
  std::string text;
  // Set when any part of the word stood in double quotes; such a word always gives a single
  // argument or none.
  bool quoted = false;
};

std::optional<std::vector<Word>> splitExec(const std::string& exec) {
  std::vector<Word> words;
  // Holds a value from the first character of a word, even while its text is empty, so "" gives an
  // empty argument while a run of spaces gives nothing.
  std::optional<Word> current;
  for (size_t i = 0; i < exec.size(); ++i) {
    char c = exec[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (current) words.push_back(std::move(*current));
      current.reset();
      continue;
    }
    if (!current) current.emplace();
    if (c != '"') {
      current->text += c;
      continue;
    }
    current->quoted = true;
    // Ends on the closing quote, which the outer loop then steps over. Text right after the quote
    // joins the same word.
    for (++i;; ++i) {
      if (i >= exec.size()) return std::nullopt;
      if (exec[i] == '"') break;
      // The backslash is dropped only before one of these four characters; before any other it
      // stays in the text.
      if (exec[i] == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) ++i;
      current->text += exec[i];
    }
  }
  if (current) words.push_back(std::move(*current));
  return words;
}

bool takesItems(char code) { return code == 'f' || code == 'F' || code == 'u' || code == 'U'; }

// Expands one word; whole-word codes may give several arguments or none.
class Expander {
public:
  Expander(const ExecEntry& entry, const std::vector<std::string>& items) : entry_(entry), items_(items) {}

  void word(const Word& word, std::vector<std::string>& out) {
    const std::string& t = word.text;
    // Only an unquoted word that is nothing but the code can give several arguments. In
    // "--file=%F" the code is part of a longer word and gives just the first item.
    if (!word.quoted && t.size() == 2 && t[0] == '%' && (takesItems(t[1]) || t[1] == 'i')) {
      whole(t[1], out);
      return;
    }
    std::string text;
    bool hadCode = false;
    for (size_t i = 0; i < t.size(); ++i) {
      // A percent sign at the very end has no code after it and is kept as it stands.
      if (t[i] != '%' || i + 1 >= t.size()) {
        text += t[i];
        continue;
      }
      char code = t[++i];
      hadCode = hadCode || code != '%';
      text += inline_(code);
    }
    // A word that was only a field code with nothing to stand for is left out.
    if (!text.empty() || !hadCode) out.push_back(std::move(text));
  }

  bool usedItems() const { return used_; }

private:
  void whole(char code, std::vector<std::string>& out) {
    if (code == 'i') {
      if (!entry_.icon.empty()) out.insert(out.end(), {"--icon", entry_.icon});
      return;
    }
    // The first item code uses up the items, even when there are none; a later one gives nothing.
    bool first = !used_;
    used_ = true;
    if (!first) return;
    if (code == 'F' || code == 'U') {
      out.insert(out.end(), items_.begin(), items_.end());
    } else if (!items_.empty()) {
      out.push_back(items_.front());
    }
  }

  std::string inline_(char code) {
    switch (code) {
      case '%': return "%";
      case 'c': return entry_.name;
      case 'k': return entry_.path;
      case 'i': return entry_.icon;
      default: break;
    }
    if (!takesItems(code) || used_) {
      used_ = used_ || takesItems(code);
      return "";
    }
    used_ = true;
    return items_.empty() ? "" : items_.front();
  }

  // Both are references, so the entry and the items must outlive the Expander.
  const ExecEntry& entry_;
  const std::vector<std::string>& items_;
  bool used_ = false;
};

}  // namespace

std::optional<std::vector<std::string>> execArguments(const ExecEntry& entry, const std::vector<std::string>& items) {
  std::optional<std::vector<Word>> words = splitExec(entry.exec);
  if (!words || words->empty()) return std::nullopt;
  std::vector<std::string> out;
  Expander expander(entry, items);
  for (const Word& word : *words) expander.word(word, out);
  if (!expander.usedItems()) out.insert(out.end(), items.begin(), items.end());
  // A value such as "%f" without items expands to nothing, so a returned list has at least one
  // argument.
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace zandrel::launcher
