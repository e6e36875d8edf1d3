#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/geometry.h"

namespace zandrel {

// A handle on one accessibility element. The backend that made it decides whether two handles
// denote the same control.
class ElementRef {
public:
  virtual ~ElementRef() = default;
  virtual bool sameAs(const ElementRef& other) const = 0;
};

// Elements are shared values: copies refer to the same platform object, released with the last copy.
// A null Element is the absent element.
using Element = std::shared_ptr<const ElementRef>;

// Whether two elements denote the same control; false when either is absent.
inline bool sameElement(const Element& a, const Element& b) { return a && b && a->sameAs(*b); }

// An attribute value as it crosses the seam. The first alternative is "absent": an unsupported
// attribute, a failed or timed-out request, a gone element. Numbers are doubles.
using AxValue = std::variant<std::monostate, std::string, double, bool, Point, Size, Element, std::vector<Element>>;

// The accessibility interface of other applications' user interfaces. Attribute and action names
// are the macOS ones ("AXTitle", "AXPosition", "AXPress", "AXManualAccessibility", …); each backend
// maps them to what its platform offers. Every request is synchronous and gives up after the
// request time-out. Failures are absent values and false results; only a backend that cannot load
// its accessibility support at all throws, from the calls that need it (std::runtime_error, saying why).
class Accessibility {
public:
  virtual ~Accessibility() = default;

  // The application element of a process; whether the process exists is not checked here.
  virtual Element application(int32_t pid) = 0;
  virtual AxValue read(const Element& element, const std::string& attribute) = 0;
  // True when the application accepted the value. "AXSelectedTextRange" is written as a number: the
  // empty range (the caret) at that character offset, counted as "AXNumberOfCharacters" counts.
  virtual bool write(const Element& element, const std::string& attribute, const AxValue& value) = 0;
  // True when the application reported the action as performed.
  virtual bool perform(const Element& element, const std::string& action) = 0;
  // Whether the attribute may be written; false when that cannot be found out.
  virtual bool settable(const Element& element, const std::string& attribute) = 0;
  // The process that owns the element; 0 when it cannot be read.
  virtual int32_t pidOf(const Element& element) = 0;

  // The system-wide focus: "AXFocusedApplication" and "AXFocusedUIElement".
  virtual AxValue focusedApplication() = 0;
  virtual AxValue focusedElement() = 0;

  // Every later request to any application gives up after this long and fails.
  virtual void setRequestTimeout(double seconds) = 0;
  // Whether this process may use the interface; with prompt, also asks the user to allow it.
  virtual bool trusted(bool prompt) = 0;
};

}  // namespace zandrel
