// The host's hand on the main map: `state` shows where the map looks, and `map zoom in|out` is a
// pinch over the middle of the map, after which the markers follow the new zoom.

#include <gtest/gtest.h>

#include <map>

#include "platform/foundation/json.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

class MapCamera : public ScenarioTest {
 protected:
  fm::Value state() {
    auto printed = run("state");
    EXPECT_TRUE(printed.ok());
    auto parsed = fm::json::parse(printed.ok() ? *printed : std::string("{}"));
    EXPECT_TRUE(parsed.ok());
    return parsed.ok() ? *parsed : fm::Value();
  }
};

TEST_F(MapCamera, StateShowsTheMainMapsCameraAndZoomIsAPinch) {
  boot();
  RUN("tap Adresa de e-mail");
  RUN(std::string("type ") + kSeedEmail);
  RUN("toolbar next");
  RUN(std::string("type ") + kSeedPassword);
  RUN("toolbar done");
  RUN("tap Autentificare");
  RUN("wait 5");
  RUN("expect-state loginStatus 201");

  // The markers each zoom shows over the coast, the camera set outright.
  std::map<int, long long> markers;
  for (int zoom = 5; zoom <= 8; ++zoom) {
    RUN("map camera 44.2 28.6 " + std::to_string(zoom));
    RUN("wait 1");
    markers[zoom] = state()["mapMarkers"].intValue();
  }
  ASSERT_NE(markers[6], markers[7]) << "the zooms compared must show different markers";

  RUN("map camera 44.2 28.6 6");
  fm::Value camera = state()["mapCamera"];
  EXPECT_DOUBLE_EQ(camera["latitude"].doubleValue(), 44.2);
  EXPECT_DOUBLE_EQ(camera["longitude"].doubleValue(), 28.6);
  EXPECT_DOUBLE_EQ(camera["zoom"].doubleValue(), 6);
  // Each step is one zoom level about the middle, which stays where it is; the map screen hears
  // the camera come to rest and shows the markers of the new zoom, as after a person's pinch.
  struct Step {
    const char* line;
    int zoom;
  } steps[] = {{"map zoom in", 7}, {"map zoom in", 8}, {"map zoom out", 7}, {"map zoom out", 6}, {"map zoom out", 5}};
  for (const auto& step : steps) {
    RUN(step.line);
    RUN("wait 1");
    fm::Value now = state();
    EXPECT_DOUBLE_EQ(now["mapCamera"]["zoom"].doubleValue(), step.zoom) << step.line;
    EXPECT_DOUBLE_EQ(now["mapCamera"]["latitude"].doubleValue(), 44.2) << step.line;
    EXPECT_DOUBLE_EQ(now["mapCamera"]["longitude"].doubleValue(), 28.6) << step.line;
    EXPECT_EQ(now["mapMarkers"].intValue(), markers[step.zoom]) << step.line;
  }
  RUN("expect-state mapCamera.zoom 5");

  auto wrong = run("map zoom sideways");
  ASSERT_FALSE(wrong.ok());
  EXPECT_NE(wrong.error().message.find("usage: map camera"), std::string::npos) << wrong.error().message;
}

}  // namespace
}  // namespace tk::testing
