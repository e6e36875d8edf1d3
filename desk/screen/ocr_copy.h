#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zandrel {

// The full-resolution PNG that every capture leaves for text recognition, named
// "zandrel-ocr-<UUID>.png" in the per-user temporary directory.

// $TMPDIR, else $XDG_RUNTIME_DIR, else /tmp; a variable counts only when it holds an absolute path.
// Never ends in "/" (except for the root itself).
std::string temporaryDirectory();

// A fresh random UUID in its 36-character upper-case text form.
std::string newUuid();

// Creates path and writes bytes into it: only when nothing exists there yet (no existing file is
// reused and no link followed), readable and writable by the user alone. False, with nothing left
// behind, when any step fails.
bool writeExclusive(const std::string& path, std::span<const uint8_t> bytes);

// Writes the PNG under a fresh name in directory and returns the file's path; nothing on failure.
std::optional<std::string> writeOcrCopy(std::span<const uint8_t> png, const std::string& directory);

}  // namespace zandrel
