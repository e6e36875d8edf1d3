#pragma once

#include <nlohmann/json.hpp>

namespace zandrel {
using Json = nlohmann::json;
}
