#include "desk/controls/expected_control.h"

#include <cctype>

#include "desk/base/args.h"
#include "desk/base/target_error.h"
#include "desk/base/text.h"
#include "desk/windows/ax_access.h"
#include "desk/windows/element_names.h"

namespace zandrel {

namespace {

const char* const kReadAgain =
    ": the controls changed since they were read. Read them again (find_element or get_accessibility_tree) and "
    "retry.";

// Drops a leading "[<digits>] ".
std::string withoutId(std::string line) {
  if (line.empty() || line[0] != '[') return line;
  size_t close = line.find("] ");
  if (close == std::string::npos || close < 2) return line;
  for (size_t i = 1; i < close; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(line[i])) && !(i == 1 && line[i] == '-')) return line;
  }
  return line.substr(close + 2);
}

// Drops a trailing " disabled" and then a trailing " at (<x>,<y>)".
std::string withoutPosition(std::string line) {
  if (line.ends_with(" disabled")) line.resize(line.size() - 9);
  size_t at = line.rfind(" at (");
  if (at != std::string::npos && line.ends_with(")") && line.find('"', at) == std::string::npos) line.resize(at);
  return line;
}

// `Button Send` as the bot may write it stands for `Button "Send"`.
std::string quotedName(const std::string& label) {
  size_t space = label.find(' ');
  if (space == std::string::npos || label.find('"') != std::string::npos) return label;
  return label.substr(0, space) + " \"" + label.substr(space + 1) + "\"";
}

}  // namespace

std::optional<std::string> expectedLabel(const Json& args) {
  if (!has(args, "expect")) return std::nullopt;
  const Json& expect = args["expect"];
  if (expect.is_object()) {
    std::string role = str(expect, "role", "");
    return controlLabel(role.empty() ? std::nullopt : std::optional<std::string>(role), str(expect, "name", ""));
  }
  return quotedName(withoutPosition(withoutId(trimWhitespace(str(args, "expect")))));
}

void checkExpected(Platform& platform, int64_t id, const Element& element, const std::string& expected) {
  std::optional<std::string> role = axString(platform, element, "AXRole");
  std::string subject = "Element " + std::to_string(id);
  if (!role) throw TargetError(subject + " is gone" + kReadAgain);
  std::string label = controlLabel(role, nameOf(platform, element, *role));
  if (lowercased(label) == lowercased(expected)) return;
  throw TargetError(subject + " is now " + label + ", not " + expected + kReadAgain);
}

}  // namespace zandrel
