#pragma once

#include <string>

namespace zandrel {

// What the desktop lets this process do. Abstract so that tests can grant and withhold.
class Permissions {
public:
  virtual ~Permissions() = default;
  // Whether this process can capture the screen now. Never prompts and changes nothing.
  virtual bool screenRecording() = 0;
  // Whether this process can read and drive other applications now. Never prompts and changes
  // nothing.
  virtual bool accessibility() = 0;
  // Ask the system for the permission (it may prompt the user); returns whether it is granted now.
  virtual bool requestScreenRecording() = 0;
  virtual bool requestAccessibility() = 0;
  // A sentence about the session that limits what works whatever is granted (empty when none),
  // said first in the permission note.
  virtual std::string sessionNote() { return {}; }
};

}  // namespace zandrel
