#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zandrel {

// The installed applications in folder order, duplicates kept; read afresh every call.
std::vector<InstalledApp> installedApps(Platform& platform);

// The first character of each word of the name (split at space, "-" and "_"), lower-cased, then
// every numeric character of the whole name: Microsoft Word 2016 gives mw22016.
std::string appInitials(const std::string& name);

// How well a loose query names the application: 100 same squashed name, 80 prefix, 60 substring,
// 50 every query word in the name, 45 initials; 0 when the application is no candidate.
int appScore(const std::string& query, const std::string& name);

// The installed application a loose name most likely means: the highest score, on a tie the
// shorter name, then the one found first. Absent when nothing matches or the query has no letter
// or digit (then no folder is read).
std::optional<InstalledApp> findApp(Platform& platform, const std::string& query);

}  // namespace zandrel
