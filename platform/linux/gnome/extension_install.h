#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zandrel::linux::gnome {

inline constexpr const char* kExtensionUuid = "desk-windows@zandrel";

// One packaged copy of the extension: its folder and the shell versions its metadata lists.
struct ExtensionVariant {
  std::string folder;                // …/<variant>/desk-windows@zandrel
  std::vector<std::string> versions;  // metadata.json's shell-version: "43", "44", …
};

// The variant for the running shell: the one that lists its major version, else the one whose
// highest listed version is the highest not above it (a newer shell keeps the newest interface).
// Nothing when none fits.
std::optional<ExtensionVariant> variantFor(const std::vector<ExtensionVariant>& variants,
                                           const std::string& shellVersion);

// The packaged variants: share/zandrel/gnome-shell/<variant>/desk-windows@zandrel beside the
// program's folder (bin/../share), else gnome-shell/<variant>/… in the program's folder (a build
// tree), or below $ZANDREL_GNOME_SHELL_EXTENSIONS when that is set.
std::vector<ExtensionVariant> packagedVariants();

// Where a user's copy goes: $XDG_DATA_HOME (or ~/.local/share)/gnome-shell/extensions/<uuid>.
std::string userExtensionFolder();

// Copies the variant for the shell into the user's folder (replacing an older copy) and enables it:
// through the shell's own Extensions interface when it already knows the extension, and in the
// shell's settings (enabled-extensions) for the next login. Returns "" when done, else why not.
std::string installExtension(const std::string& shellVersion);

}  // namespace zandrel::linux::gnome
