#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zandrel::launcher {

// The parts of a desktop entry that decide its command line.
struct ExecEntry {
  std::string exec;   // the Exec value, with the key file's own escapes already undone
  std::string name;   // for %c
  std::string icon;   // for %i
  std::string path;   // the entry file, for %k
};

// The command line an entry's Exec value gives for these items (files, URLs or arguments, each kept
// whole): %f and %u take the first item, %F and %U all of them, and an Exec without any of these
// gets the items appended; %i gives "--icon" and the icon, %c the name, %k the entry's path, %% a
// percent sign; other field codes give nothing. Double-quoted arguments keep their spaces and take
// \" \` \$ \\ escapes. Nothing when the value is empty or a quote is not closed.
std::optional<std::vector<std::string>> execArguments(const ExecEntry& entry, const std::vector<std::string>& items);

}  // namespace zandrel::launcher
