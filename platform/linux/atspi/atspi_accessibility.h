#pragma once

#include <atspi/atspi.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/linux/atspi/atspi_element.h"
#include "platform/linux/atspi/atspi_roles.h"
#include "platform/linux/atspi/atspi_session.h"
#include "platform/linux/atspi/batch_reader.h"
#include "platform/linux/modules/session_module.h"
#include "platform/linux/modules/display_server.h"

namespace zandrel::linux::atspi {

// The accessibility interface over AT-SPI2 (libatspi), used from the main thread only.
//
// Requests go through the session (atspi_session.h), which keeps away from applications that stopped
// answering; errors are taken from the GError or the D-Bus error reply, never guessed from a return
// value.
//
// Reading an element's children also reads the facts every walk asks next (role, states, name,
// description, extents) for the whole subtree in one batch. Those facts answer the reads that
// follow in quick succession only, never after a pause, a write or an action, and never for
// values or the focus, so a walk sees what a request-by-request walk of the live tree sees.
// libatspi's own cache is never switched on: it was seen to serve stale trees.
//
// Linux has no per-application switch for exposing an accessibility tree: GTK applications
// always expose theirs, Qt follows the session's accessibility flag (set by a permission
// request), and Chromium-based ones only when started for it. Writing "AXManualAccessibility"
// therefore changes nothing and reports failure.
//
// Top-level windows report the frame of the display server's window they were matched with as their
// position and size, so they can be compared with the window list; they are raised and focused
// through the display server. Controls that are not showing, or that report the minimum integer as their
// position, have no position.
//
// GTK 4 applications (as their toolkit name and version say) differ in what they report:
// - they place controls within their window even when asked for screen coordinates (later
//   versions answer 0, 0 for every control) and mark none as showing. Their controls are asked
//   for window coordinates, placed from where the window's client area starts, and taken as
//   shown when visible with an area of their own;
// - a control without a label is named after its widget type ("GtkEntry"), which is no name;
// - an enabled control is "sensitive" only, never "enabled".
class AtspiAccessibility : public SessionAccessibility {
public:
  AtspiAccessibility(DisplayServer& display, Clock& clock) : display_(display), clock_(clock) {}

  Element application(int32_t pid) override;
  AxValue read(const Element& element, const std::string& attribute) override;
  bool write(const Element& element, const std::string& attribute, const AxValue& value) override;
  bool perform(const Element& element, const std::string& action) override;
  bool settable(const Element& element, const std::string& attribute) override;
  int32_t pidOf(const Element& element) override;
  AxValue focusedApplication() override;
  AxValue focusedElement() override;
  void setRequestTimeout(double seconds) override { session_.setRequestTimeout(seconds); }
  bool trusted(bool prompt) override { return session_.trusted(prompt); }

  void setBatchReads(bool on) override { batchReads_ = on; }

private:
  // Applications and the focus as elements (atspi_apps.cc).
  Element wrap(AtspiAccessible* object, int32_t pid);
  Element activeWindowIn(const AtspiElement& app);

  // Facts of one element, from a fresh batch or asked now (atspi_accessibility.cc).
  std::optional<AtspiRole> role(const AtspiElement& element);
  std::optional<std::vector<uint32_t>> states(const AtspiElement& element);
  bool hasState(const AtspiElement& element, AtspiStateType state);
  bool hasInterface(const AtspiElement& element, const std::string& name);
  std::optional<Properties> accessibleProperties(const AtspiElement& element);
  std::optional<std::string> property(const AtspiElement& element, const char* key);
  std::optional<std::string> name(const AtspiElement& element);
  std::optional<std::string> description(const AtspiElement& element);
  std::optional<Extents> extents(const AtspiElement& element);
  std::optional<Rect> frame(const AtspiElement& element);
  // Whether the element's position is asked relative to its window and placed from the window's
  // client area: for GTK 4, and for every toolkit where the display server gives clients no global
  // coordinates.
  bool placesInWindow(const AtspiElement& element);
  bool shown(const AtspiElement& element, const std::vector<uint32_t>& states);
  std::string roleName(const AtspiElement& element, AtspiRole role);
  AxValue value(const AtspiElement& element);
  AxValue objectAttribute(const AtspiElement& element, const char* key);
  std::vector<Element> children(const AtspiElement& element, bool windowsOnly);
  Element parent(const AtspiElement& element);
  Element windowOf(const AtspiElement& element);
  bool fresh(const Snapshot& snapshot) const;
  // Screen points of a root position, with the main monitor's origin read once per run of reads:
  // every position of a walk is converted, and each reading is a round trip to the display server.
  Point toPoints(int32_t rootX, int32_t rootY);
  AxValue readNow(const Element& element, const std::string& attribute);

  // The fact from the element's fresh snapshot when the snapshot holds it, else asked now.
  template <typename T>
  std::optional<T> known(const AtspiElement& element, const std::optional<T>& snapshotFact, const Request& request,
                         std::optional<T> (*decode)(DBusMessage*)) {
    if (fresh(element.snapshot) && snapshotFact) return snapshotFact;
    return session_.ask(element, request, decode);
  }

  // A subtree's structure and facts read in one batch (atspi_batch.cc).
  std::optional<std::vector<Element>> subtreeChildren(const AtspiElement& element);
  bool press(const AtspiElement& element);
  bool writeValue(const AtspiElement& element, const AxValue& value);
  bool writeCaret(const AtspiElement& element, const AxValue& value);
  // A text box whose own name is empty borrows one (box_names.h).
  bool unnamedTextBox(const AtspiElement& element);
  Element labelOf(const AtspiElement& element);

  // Top-level windows and the display server's windows they are shown in (atspi_windows.cc).
  bool isTopLevel(const AtspiElement& element);
  void matchWindows(const std::vector<Element>& windows);
  ServerWindowId serverWindowOf(const AtspiElement& element);
  std::optional<Rect> windowFrame(const AtspiElement& element);
  std::shared_ptr<const AtspiElement> windowAbove(const AtspiElement& element);
  void handDownWindow(const AtspiElement& parent, const std::vector<Element>& children);
  // Where the window's coordinates start on screen, and the part of the screen the window's content
  // is shown in.
  struct ContentPlace {
    Point origin;
    Rect shown;
  };
  std::optional<ContentPlace> contentPlace(const AtspiElement& element);
  void sortByStacking(std::vector<Element>& windows);
  void rememberParent(const Element& parent, const std::vector<Element>& children);

  DisplayServer& display_;
  Clock& clock_;
  AtspiSession session_;
  BatchRules batchRules_{[this](const AtspiElement& element, const std::vector<uint32_t>& states) {
                           return shown(element, states);
                         },
                         [this](const AtspiElement& element) { return placesInWindow(element); }};
  BatchReader batchReader_{session_, batchRules_};
  bool batchReads_ = true;
  uint64_t generation_ = 1;
  int64_t lastReadMs_ = 0;  // when the last read ended
  // The elements handed out in the current run of reads, by bus name and path (see wrap).
  static constexpr size_t kMaxWrapped = 20000;
  uint64_t wrappedGeneration_ = 0;
  std::map<std::pair<std::string, std::string>, std::weak_ptr<const AtspiElement>> wrapped_;
  // The element each element was listed from in the current run of reads (see parent), held for the
  // run: a walk lets go of an element once it has its children, and its parent is asked for after.
  std::map<std::pair<std::string, std::string>, Element> parents_;
  uint64_t parentsGeneration_ = 0;
  uint64_t originGeneration_ = 0;  // the reads the origin was read for; 0 for none
  Point origin_;
};

}  // namespace zandrel::linux::atspi
