#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/files.h"

namespace zandrel {

// The full-resolution PNG that every capture leaves for text recognition: named
// "zandrel-ocr-<UUID>.png", directly in the user's temporary directory, readable by the user alone.
// Its writer and the recogniser of its name live here together.

// A fresh random UUID in its 36-character upper-case text form.
std::string newUuid();

// Writes the PNG under a fresh name and returns the file's path; nothing on failure, with nothing
// left behind.
std::optional<std::string> writeOcrCopy(Files& files, std::span<const uint8_t> png);

// Whether a file name has the form of a copy: the prefix, anything, the suffix.
bool isOcrCopyName(const std::string& name);

// The resolved path of path when it is a copy a capture left: a regular file with a copy's name,
// directly in the temporary directory once links and ".." are resolved. Nothing otherwise.
std::optional<std::string> captureFile(Files& files, const std::string& path);

}  // namespace zandrel
