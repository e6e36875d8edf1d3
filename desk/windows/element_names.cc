#include "desk/windows/element_names.h"

#include <array>
#include <optional>
#include <utility>

#include "desk/base/mapping.h"
#include "desk/base/target_error.h"
#include "desk/base/text.h"
#include "desk/windows/ax_access.h"

namespace zandrel {

namespace {

constexpr size_t kNameCharacters = 80;

// Compared with the role after its prefix is gone, so the left side must be written without "AX".
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kShortRoles = {{
    {"TextField", "Edit"},
    {"SearchField", "Edit"},
    {"TextArea", "Document"},
    {"StaticText", "Text"},
    {"Heading", "Text"},
    {"PopUpButton", "ComboBox"},
    {"Link", "Hyperlink"},
    {"Row", "ListItem"},
    {"Tab", "TabItem"},
}};

// The order is the priority: nameOf stops at the first attribute with text.
constexpr std::array<const char*, 4> kNameAttributes = {"AXTitle", "AXDescription", "AXPlaceholderValue", "AXHelp"};

// Length is counted in characters, not bytes, and the ellipsis comes on top, so a cut name shows
// 81 characters.
std::string oneLine(std::string name) {
  for (char& c : name) {
    if (c == '\n') c = ' ';
  }
  if (characterCount(name) > kNameCharacters) name = firstCharacters(name, kNameCharacters) + "\u2026";
  return name;
}

// The centre of the element's frame in image coordinates; (0,0) without a frame, and also when there
// is no display to map onto, since a description must never fail.
std::pair<int64_t, int64_t> imageCentre(DeskState& state, Platform& platform, const std::optional<Rect>& frame) {
  if (!frame) return {0, 0};
  try {
    Json rect = imageRect(state, platform, *frame);
    // Halves the mapped integers, so an odd size rounds down: a height of 15 adds 7.
    return {rect["x"].get<int64_t>() + rect["w"].get<int64_t>() / 2,
            rect["y"].get<int64_t>() + rect["h"].get<int64_t>() / 2};
  } catch (const TargetError&) {
    return {0, 0};
  }
}

}  // namespace

std::string roleName(const std::string& role) {
  std::string_view bare = role;
  if (bare.starts_with("AX")) bare.remove_prefix(2);
  for (const auto& [from, to] : kShortRoles) {
    if (bare == from) return std::string(to);
  }
  return std::string(bare);
}

std::string nameOf(Platform& platform, const Element& element) {
  return nameOf(platform, element, axString(platform, element, "AXRole").value_or(""));
}

std::string nameOf(Platform& platform, const Element& element, const std::string& role) {
  for (const char* attribute : kNameAttributes) {
    std::optional<std::string> name = axString(platform, element, attribute);
    if (name && !name->empty()) return *name;
  }
  // Reached only when all four name attributes are missing or empty. Other roles stay unnamed, so
  // a button whose value is "7" does not become "7".
  if (role == "AXStaticText" || role == "AXHeading") return axString(platform, element, "AXValue").value_or("");
  return "";
}

std::string describe(DeskState& state, Platform& platform, const Element& element) {
  std::optional<std::string> role = axString(platform, element, "AXRole");
  // An unreadable role goes on as "" for the name, which rules out the AXValue fallback, but stays
  // absent for the line, which then starts with "Element".
  return describe(state, platform, role, nameOf(platform, element, role.value_or("")), axFrame(platform, element));
}

std::string describe(DeskState& state, Platform& platform, const std::optional<std::string>& role,
                     const std::string& name, const std::optional<Rect>& frame) {
  auto [cx, cy] = imageCentre(state, platform, frame);
  return controlLabel(role, name) + " at (" + std::to_string(cx) + "," + std::to_string(cy) + ")";
}

std::string controlLabel(const std::optional<std::string>& role, const std::string& name) {
  std::string label = role ? roleName(*role) : "Element";
  std::string shown = oneLine(name);
  if (!shown.empty()) label += " \"" + shown + "\"";
  return label;
}

}  // namespace zandrel
