#pragma once

#include <string>

// The D-Bus calls of the permission checks, over GIO; part of the session module.
namespace zandrel::linux::atspi {

// Whether the AT-SPI registry answers on the accessibility bus that the session bus at this address
// names ($AT_SPI_BUS_ADDRESS when set). Starts no service that is not running.
bool registryAnswers(const std::string& sessionBus);

// Sets org.a11y.Status IsEnabled on the session bus at this address, which starts the bus launcher
// when it is not running yet.
void switchAccessibilityOn(const std::string& sessionBus);

}  // namespace zandrel::linux::atspi
