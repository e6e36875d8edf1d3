#include "platform/linux/modules/session_loader.h"

#include "platform/loading/module_loader.h"

namespace zandrel::linux {

// The module stays loaded: GLib and the D-Bus libraries keep threads and static state that outlive
// the session object, and elements handed out may be released after it.
SessionLoader::~SessionLoader() = default;

Session& SessionLoader::session() {
  std::lock_guard lock(mutex_);
  if (!session_) {
    static constexpr ModuleInfo kModule{"Accessibility and the session bus", kSessionModule, kSessionFactory};
    auto make = reinterpret_cast<SessionFactory>(loadModuleFactory(kModule, moduleDirectory_));
    session_.reset(make());
  }
  return *session_;
}

void LoadedAccessibility::setRequestTimeout(double seconds) {
  if (layer_) layer_->setRequestTimeout(seconds);
  else timeout_ = seconds;
}

void LoadedAccessibility::setBatchReads(bool on) {
  batchReads_ = on;
  if (layer_) layer_->setBatchReads(on);
}

SessionAccessibility& LoadedAccessibility::layer() {
  if (layer_) return *layer_;
  std::unique_ptr<SessionAccessibility> made = loader_.session().accessibility(display_, clock_);
  made->setBatchReads(batchReads_);
  if (timeout_) made->setRequestTimeout(*timeout_);
  layer_ = std::move(made);
  return *layer_;
}

}  // namespace zandrel::linux
