#pragma once

#include <atspi/atspi.h>
#include "platform/linux/modules/display_server.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.h"
#include "platform/geometry.h"
#include "platform/linux/atspi/atspi_calls.h"

namespace zandrel::linux::atspi {

// The facts of an element read in one batch, used for the reads that follow within a short while.
struct Snapshot {
  int64_t takenMs = 0;
  uint64_t generation = 0;
  std::optional<AtspiRole> role;
  std::optional<std::vector<uint32_t>> states;
  std::optional<std::vector<std::string>> interfaces;
  std::optional<Properties> properties;  // Name, Description, ChildCount, AccessibleId
  std::optional<Extents> extents;
  bool extentsAsked = false;  // extents holds the answer, or the element has no extents
  std::optional<std::map<std::string, std::string>> attributes;
  // The text of a control that shows text but cannot be edited (a label, a heading, a link): a walk
  // that matches names against values reads it for every such control on screen. Editable text is
  // never kept: a value read right after typing must show what the box holds then.
  std::optional<std::string> shownText;
  bool shownTextAsked = false;  // shownText holds the answer, or the control has no text
  std::optional<std::vector<Element>> children;  // when the subtree read could vouch for them
};

// One AT-SPI object, or the application of a pid that is not (yet) on the accessibility bus.
// Two elements are the same when their application's bus name and their object path are: the
// registry and every application root share one path, and libatspi's object pointers are not
// promised to be unique.
class AtspiElement : public ElementRef {
public:
  // Takes over one reference of object (which may be nullptr for an application not found).
  AtspiElement(AtspiAccessible* object, int32_t pid);
  ~AtspiElement() override;
  AtspiElement(const AtspiElement&) = delete;
  AtspiElement& operator=(const AtspiElement&) = delete;

  bool sameAs(const ElementRef& other) const override;

  AtspiAccessible* object() const { return object_; }
  // Adopts the object found later for an application element made before its app was on the bus.
  void resolve(AtspiAccessible* object) const;
  const std::string& busName() const { return busName_; }
  const std::string& path() const { return path_; }
  mutable int32_t pid = 0;   // 0 until known
  bool isApplication = false;
  mutable std::optional<bool> topLevel;  // a window directly below its application
  mutable ServerWindowId serverWindow = 0;  // top-level windows: the display server's window it was matched with
  // For applications that place their controls within their window: the top-level window above
  // the element (a copy of its own for a window), handed down by the walk that reached it, and for
  // that window where the application's window coordinates start on screen and the area its content is
  // shown in, once per run of reads.
  mutable std::shared_ptr<const AtspiElement> window;
  mutable std::optional<Point> contentOrigin;
  mutable Rect contentShown;  // the client area the content is shown in, with contentOrigin
  mutable uint64_t contentOriginGeneration = 0;
  mutable Snapshot snapshot;

private:
  mutable AtspiAccessible* object_ = nullptr;
  mutable std::string busName_;
  mutable std::string path_;
};

// The AtspiElement behind an element, or nullptr for absent or foreign ones.
const AtspiElement* atspiElement(const Element& element);

}  // namespace zandrel::linux::atspi
