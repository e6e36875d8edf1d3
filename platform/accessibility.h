#pragma once

#include <memory>

namespace zandrel {

// A handle on one accessibility element. The backend that made it decides whether two handles
// denote the same control.
class ElementRef {
public:
  virtual ~ElementRef() = default;
  virtual bool sameAs(const ElementRef& other) const = 0;
};

// Elements are shared values: copies refer to the same platform object, released with the last copy.
using Element = std::shared_ptr<const ElementRef>;

}  // namespace zandrel
