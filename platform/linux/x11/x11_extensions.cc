#include "platform/linux/x11/x11_extensions.h"

#include "platform/loading/lazy_library.h"

namespace zandrel::linux::x11 {

// Each table is a function-local static: made once, by the first thread that asks, and made again
// after a failure (the exception leaves the static unmade). An extension's id is a variable of its
// library, whose address is what the lookup gives.
#define ZANDREL_X_ID(library, name) (library).function<xcb_extension_t*>(ZANDREL_LAZY_NAME(name))

const RandrRequests& xRandr() {
  static LazyLibrary library("The X RandR client library", "libxcb-randr.so.0");
  static const RandrRequests requests{
      ZANDREL_X_ID(library, xcb_randr_id),
      ZANDREL_LAZY_FUNCTION(library, xcb_randr_query_version),
      ZANDREL_LAZY_FUNCTION(library, xcb_randr_get_monitors),
      ZANDREL_LAZY_FUNCTION(library, xcb_randr_get_monitors_monitors_iterator),
      ZANDREL_LAZY_FUNCTION(library, xcb_randr_monitor_info_next),
      ZANDREL_LAZY_FUNCTION(library, xcb_randr_get_screen_resources_current),
      ZANDREL_LAZY_FUNCTION(library, xcb_randr_get_screen_resources_current_crtcs),
      ZANDREL_LAZY_FUNCTION(library, xcb_randr_get_screen_resources_current_crtcs_length),
      ZANDREL_LAZY_FUNCTION(library, xcb_randr_get_output_primary),
      ZANDREL_LAZY_FUNCTION(library, xcb_randr_get_crtc_info),
      ZANDREL_LAZY_FUNCTION(library, xcb_randr_get_crtc_info_outputs),
  };
  return requests;
}

const ShmRequests& xShm() {
  static LazyLibrary library("The X shared-memory client library", "libxcb-shm.so.0");
  static const ShmRequests requests{
      ZANDREL_X_ID(library, xcb_shm_id),
      ZANDREL_LAZY_FUNCTION(library, xcb_shm_query_version),
      ZANDREL_LAZY_FUNCTION(library, xcb_shm_attach_checked),
      ZANDREL_LAZY_FUNCTION(library, xcb_shm_detach),
      ZANDREL_LAZY_FUNCTION(library, xcb_shm_get_image),
  };
  return requests;
}

const CompositeRequests& xComposite() {
  static LazyLibrary library("The X Composite client library", "libxcb-composite.so.0");
  static const CompositeRequests requests{
      ZANDREL_X_ID(library, xcb_composite_id),
      ZANDREL_LAZY_FUNCTION(library, xcb_composite_query_version),
      ZANDREL_LAZY_FUNCTION(library, xcb_composite_redirect_window_checked),
      ZANDREL_LAZY_FUNCTION(library, xcb_composite_unredirect_window),
      ZANDREL_LAZY_FUNCTION(library, xcb_composite_name_window_pixmap_checked),
  };
  return requests;
}

const DamageRequests& xDamage() {
  static LazyLibrary library("The X Damage client library", "libxcb-damage.so.0");
  static const DamageRequests requests{
      ZANDREL_X_ID(library, xcb_damage_id),
      ZANDREL_LAZY_FUNCTION(library, xcb_damage_query_version),
      ZANDREL_LAZY_FUNCTION(library, xcb_damage_create),
      ZANDREL_LAZY_FUNCTION(library, xcb_damage_destroy),
  };
  return requests;
}

const ResRequests& xRes() {
  static LazyLibrary library("The X Resource client library", "libxcb-res.so.0");
  static const ResRequests requests{
      ZANDREL_X_ID(library, xcb_res_id),
      ZANDREL_LAZY_FUNCTION(library, xcb_res_query_client_ids),
      ZANDREL_LAZY_FUNCTION(library, xcb_res_query_client_ids_ids_iterator),
      ZANDREL_LAZY_FUNCTION(library, xcb_res_client_id_value_next),
      ZANDREL_LAZY_FUNCTION(library, xcb_res_client_id_value_value),
      ZANDREL_LAZY_FUNCTION(library, xcb_res_client_id_value_value_length),
  };
  return requests;
}

const TestRequests& xTest() {
  static LazyLibrary library("The X test-input client library", "libxcb-xtest.so.0");
  static const TestRequests requests{
      ZANDREL_X_ID(library, xcb_test_id),
      ZANDREL_LAZY_FUNCTION(library, xcb_test_fake_input),
  };
  return requests;
}

#undef ZANDREL_X_ID

}  // namespace zandrel::linux::x11
