#pragma once

#include "platform/accessibility.h"

namespace zandrel::linux_x11 {

// The accessibility interface over AT-SPI2.
class AtspiAccessibility : public Accessibility {
public:
  Element application(int32_t) override { return nullptr; }
  AxValue read(const Element&, const std::string&) override { return {}; }
  bool write(const Element&, const std::string&, const AxValue&) override { return false; }
  bool perform(const Element&, const std::string&) override { return false; }
  bool settable(const Element&, const std::string&) override { return false; }
  int32_t pidOf(const Element&) override { return 0; }
  AxValue focusedApplication() override { return {}; }
  AxValue focusedElement() override { return {}; }
  void setRequestTimeout(double) override {}
  bool trusted(bool) override { return false; }
};

}  // namespace zandrel::linux_x11
