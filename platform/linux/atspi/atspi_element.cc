#include "platform/linux/atspi/atspi_element.h"

namespace zandrel::linux::atspi {

AtspiElement::AtspiElement(AtspiAccessible* object, int32_t knownPid) : pid(knownPid) { resolve(object); }

AtspiElement::~AtspiElement() {
  if (object_) g_object_unref(object_);
}

void AtspiElement::resolve(AtspiAccessible* object) const {
  if (object_) g_object_unref(object_);
  object_ = object;
  AtspiObject* o = object ? ATSPI_OBJECT(object) : nullptr;
  busName_ = o && o->app && o->app->bus_name ? o->app->bus_name : "";
  path_ = o && o->path ? o->path : "";
}

bool AtspiElement::sameAs(const ElementRef& other) const {
  const auto* that = dynamic_cast<const AtspiElement*>(&other);
  if (!that) return false;
  if (object_ && that->object_) return busName_ == that->busName_ && path_ == that->path_;
  // Applications not on the bus are told apart by their process only.
  return !object_ && !that->object_ && isApplication && that->isApplication && pid == that->pid;
}

const AtspiElement* atspiElement(const Element& element) { return dynamic_cast<const AtspiElement*>(element.get()); }

}  // namespace zandrel::linux::atspi
