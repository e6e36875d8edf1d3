#include "platform/linux/gnome/portal_variants.h"

#include <gtest/gtest.h>

#include <string>

namespace zandrel::linux::gnome {
namespace {

std::string printed(GVariant* value) {
  g_variant_ref_sink(value);
  gchar* text = g_variant_print(value, TRUE);
  std::string out = text;
  g_free(text);
  g_variant_unref(value);
  return out;
}

GVariant* parsed(const char* type, const char* text) {
  GError* error = nullptr;
  GVariant* value = g_variant_parse(G_VARIANT_TYPE(type), text, nullptr, nullptr, &error);
  EXPECT_EQ(error, nullptr) << (error ? error->message : "");
  if (error) g_error_free(error);
  return value;
}

TEST(PortalVariants, TheRequestObjectIsNamedAfterTheConnection) {
  EXPECT_EQ(requestPath(":1.42", "zandrel3"), "/org/freedesktop/portal/desktop/request/1_42/zandrel3");
}

TEST(PortalVariants, EachCallAsksForKeyboardPointerAndEveryMonitorKeptUntilRevoked) {
  const std::string session = "/org/freedesktop/portal/desktop/session/1_42/s";
  EXPECT_EQ(printed(createSessionParams("t1", "s")), "({'handle_token': <'t1'>, 'session_handle_token': <'s'>},)");
  EXPECT_EQ(printed(selectDevicesParams(session, "t2", "")),
            "(objectpath '" + session + "', {'handle_token': <'t2'>, 'types': <uint32 3>, 'persist_mode': <uint32 2>})");
  EXPECT_EQ(printed(selectDevicesParams(session, "t2", "old-token")),
            "(objectpath '" + session +
                "', {'handle_token': <'t2'>, 'types': <uint32 3>, 'persist_mode': <uint32 2>, 'restore_token': "
                "<'old-token'>})");
  EXPECT_EQ(printed(selectSourcesParams(session, "t3")),
            "(objectpath '" + session +
                "', {'handle_token': <'t3'>, 'types': <uint32 1>, 'multiple': <true>, 'cursor_mode': <uint32 1>})");
  EXPECT_EQ(printed(startParams(session, "t4")), "(objectpath '" + session + "', '', {'handle_token': <'t4'>})");
}

TEST(PortalVariants, StartsResultsGiveStreamsTokenAndSession) {
  GVariant* results = parsed("a{sv}",
                             "{'streams': <[(uint32 47, {'position': <(0, 0)>, 'size': <(1920, 1080)>, 'source_type': "
                             "<uint32 1>}), (uint32 48, {'source_type': <uint32 1>})]>, 'restore_token': <'next'>, "
                             "'session_handle': <'/s/1'>}");
  std::vector<PortalStream> streams = portalStreamsOf(results);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].node, 47u);
  EXPECT_EQ(streams[0].place, (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(streams[1].node, 48u);
  EXPECT_FALSE(streams[1].place);
  EXPECT_EQ(restoreTokenOf(results), "next");
  EXPECT_EQ(sessionHandleOf(results), "/s/1");
  g_variant_unref(results);
  // Missing or mistyped entries give nothing rather than a guess.
  GVariant* odd = parsed("a{sv}", "{'streams': <'no'>, 'restore_token': <uint32 5>}");
  EXPECT_TRUE(portalStreamsOf(odd).empty());
  EXPECT_EQ(restoreTokenOf(odd), "");
  EXPECT_EQ(sessionHandleOf(nullptr), "");
  g_variant_unref(odd);
}

TEST(PortalVariants, StreamsGoWithTheMonitorAtTheirPlace) {
  // A 2x monitor on the right (primary) and a plain one on the left.
  MonitorLayout layout({{"DP-1", {1920, 0, 1920, 1080}, 2, true, 3840, 2160},
                        {"HDMI-1", {0, 0, 1920, 1080}, 1, false, 1920, 1080}});
  struct Case {
    std::vector<PortalStream> streams;
    std::vector<std::pair<std::string, double>> want;  // connector, density of each stream made
  };
  for (const Case& c : std::vector<Case>{
           {{{5, Rect{0, 0, 1920, 1080}}, {6, Rect{1920, 0, 1920, 1080}}}, {{"HDMI-1", 1}, {"DP-1", 2}}},
           // Without places: in the display configuration's order.
           {{{5, std::nullopt}, {6, std::nullopt}}, {{"DP-1", 2}, {"HDMI-1", 1}}},
           // A place no monitor has keeps the portal's place; a third unplaced stream has none to go with.
           {{{7, Rect{5000, 0, 800, 600}}, {8, std::nullopt}, {9, std::nullopt}, {10, std::nullopt}},
            {{"", 1}, {"DP-1", 2}, {"HDMI-1", 1}}},
       }) {
    std::vector<CastStream> made = castStreams(c.streams, layout);
    ASSERT_EQ(made.size(), c.want.size());
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i].connector, c.want[i].first) << i;
      EXPECT_EQ(made[i].density, c.want[i].second) << i;
      EXPECT_EQ(made[i].path, std::to_string(made[i].node));
    }
  }
  EXPECT_EQ(castStreams({{7, Rect{5000, 0, 800, 600}}}, layout)[0].logical, (Rect{5000, 0, 800, 600}));
}

}  // namespace
}  // namespace zandrel::linux::gnome
