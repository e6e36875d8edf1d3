#pragma once

#include <string>

namespace zandrel::linux::gnome {

// The screen sharing portal's restore token: what lets a later session start without asking the user
// again. It is as good as the user's approval, so it lives in a file only the user can read (made
// with mode 0600, never with looser rights for a moment) and is never logged. The portal takes each
// token once and hands out the next with each session: store() replaces the file whole (a new file
// renamed over the old one), so a crash leaves the old token or the new one, never half of either.
class RestoreToken {
public:
  // The file at this path; "" stores nothing.
  explicit RestoreToken(std::string path) : path_(std::move(path)) {}

  // $XDG_STATE_HOME/zandrel/gnome-portal-token, else ~/.local/state/zandrel/gnome-portal-token; ""
  // when neither is known (a relative XDG_STATE_HOME counts as unset).
  static std::string defaultPath();

  const std::string& path() const { return path_; }
  // The stored token; "" when there is none or the file is not one this program wrote.
  std::string read() const;
  // Stores the token (a new one replacing the old); false, with the reason in *error, when it could
  // not be written. An empty token removes the file: the old one is spent.
  bool store(const std::string& token, std::string* error = nullptr) const;

private:
  std::string path_;
};

// Whether the text can be a token: printable ASCII, not empty, at most 4096 characters.
bool plausibleToken(const std::string& token);

}  // namespace zandrel::linux::gnome
