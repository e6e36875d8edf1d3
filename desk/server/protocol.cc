#include "desk/server/protocol.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "desk/base/target_error.h"
#include "desk/server/tools.h"

namespace zandrel {

void jsonLine(LineSink& out, const Json& value) {
  std::string text;
  try {
    text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception&) {
    // Nothing has been written yet, so a failed dump leaves no partial line in the sink.
    return;
  }
  text += '\n';
  out.write(text);
}

namespace {

// Deepest nesting of arrays and objects in a JSON text, stopping early once past the limit.
bool nestedWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and brackets inside strings are not counted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      // A stray closer can take the depth below zero; the text passes here but fails in the
      // parser.
      --depth;
    }
  }
  return true;
}

}  // namespace

std::string errorTypeName(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Strip the namespaces of the outermost name, leaving any template arguments alone.
  size_t end = name.find('<');
  // Searching back from the '<' turns "a::Box<b::C>" into "Box<b::C>"; without that bound the
  // result would be "C>".
  size_t cut = name.rfind("::", end == std::string::npos ? std::string::npos : end);
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

bool handle(DeskState& state, Platform& platform, LineSink& out, std::string_view line, Journal* journal) {
  // A NUL byte can be part of no JSON text, and the parser would take it for the end of the input.
  if (line.empty() || line.find('\0') != std::string_view::npos) return false;
  if (!nestedWithin(line, kMaxRequestDepth)) return false;
  Json request = Json::parse(line, nullptr, false);
  if (request.is_discarded() || !request.is_object()) return false;

  Json id = request.contains("id") ? request["id"] : Json(nullptr);
  std::string op;
  if (auto it = request.find("op"); it != request.end() && it->is_string()) op = it->get<std::string>();
  Json args = Json::object();
  if (auto it = request.find("args"); it != request.end() && it->is_object()) args = std::move(*it);

  Json reply = {{"id", std::move(id)}};
  if (journal) journal->started(op, args);
  try {
    Json result = dispatch(state, platform, op, args);
    reply["ok"] = true;
    reply["result"] = std::move(result);
  } catch (const TargetError& error) {
    reply["ok"] = false;
    reply["error"] = error.message();
  } catch (const std::exception& error) {
    reply["ok"] = false;
    reply["error"] = errorTypeName(error) + ": " + error.what();
  } catch (...) {
    reply["ok"] = false;
    reply["error"] = "Error: unknown failure";
  }
  jsonLine(out, reply);
  if (journal) journal->answered(op, args, reply);
  return state.exitAfterReply;
}

}  // namespace zandrel
