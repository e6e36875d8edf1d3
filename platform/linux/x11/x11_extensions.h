#pragma once

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/shm.h>
#include <xcb/xtest.h>

namespace zandrel::linux::x11 {

// The client libraries of the X extensions the backend uses, each opened the first time one of its
// requests is made: the server starts without mapping any of them, and a request that needs none
// (most need none or one) never loads them. Make these requests only through the tables below; a
// direct call would link the library again. Each accessor throws std::runtime_error, naming the
// library, when it cannot be loaded; a later call tries again.
//
// `id` is the extension's xcb_extension_t, for xcb_get_extension_data().

struct RandrRequests {
  xcb_extension_t* id;
  decltype(&xcb_randr_query_version) queryVersion;
  decltype(&xcb_randr_get_monitors) getMonitors;
  decltype(&xcb_randr_get_monitors_monitors_iterator) monitorsIterator;
  decltype(&xcb_randr_monitor_info_next) monitorInfoNext;
  decltype(&xcb_randr_get_screen_resources_current) getScreenResourcesCurrent;
  decltype(&xcb_randr_get_screen_resources_current_crtcs) screenResourcesCurrentCrtcs;
  decltype(&xcb_randr_get_screen_resources_current_crtcs_length) screenResourcesCurrentCrtcsLength;
  decltype(&xcb_randr_get_output_primary) getOutputPrimary;
  decltype(&xcb_randr_get_crtc_info) getCrtcInfo;
  decltype(&xcb_randr_get_crtc_info_outputs) crtcInfoOutputs;
};
const RandrRequests& xRandr();

struct ShmRequests {
  xcb_extension_t* id;
  decltype(&xcb_shm_query_version) queryVersion;
  decltype(&xcb_shm_attach_checked) attachChecked;
  decltype(&xcb_shm_detach) detach;
  decltype(&xcb_shm_get_image) getImage;
};
const ShmRequests& xShm();

struct CompositeRequests {
  xcb_extension_t* id;
  decltype(&xcb_composite_query_version) queryVersion;
  decltype(&xcb_composite_redirect_window_checked) redirectWindowChecked;
  decltype(&xcb_composite_unredirect_window) unredirectWindow;
  decltype(&xcb_composite_name_window_pixmap_checked) nameWindowPixmapChecked;
};
const CompositeRequests& xComposite();

struct DamageRequests {
  xcb_extension_t* id;
  decltype(&xcb_damage_query_version) queryVersion;
  decltype(&xcb_damage_create) create;
  decltype(&xcb_damage_destroy) destroy;
};
const DamageRequests& xDamage();

struct ResRequests {
  xcb_extension_t* id;
  decltype(&xcb_res_query_client_ids) queryClientIds;
  decltype(&xcb_res_query_client_ids_ids_iterator) queryClientIdsIdsIterator;
  decltype(&xcb_res_client_id_value_next) clientIdValueNext;
  decltype(&xcb_res_client_id_value_value) clientIdValueValue;
  decltype(&xcb_res_client_id_value_value_length) clientIdValueValueLength;
};
const ResRequests& xRes();

struct TestRequests {
  xcb_extension_t* id;
  decltype(&xcb_test_fake_input) fakeInput;
};
const TestRequests& xTest();

}  // namespace zandrel::linux::x11
