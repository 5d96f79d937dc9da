#include "platform/maps/base_map.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/maps/draw.h"
#include "platform/maps/map_view.h"
#include "platform/maps/painter.h"
#include "platform/maps/service.h"
#include "platform/render/bitmap.h"
#include "platform/render/renderer.h"

namespace fm::maps {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const BaseMap& bundled() {
  static const BaseMap map = [] {
    auto parsed = parseBaseMap(readFile(std::string(FISHMAP_TEST_RESOURCES) + "/maps/romania.json"));
    EXPECT_TRUE(parsed.ok()) << parsed.error().description();
    return parsed.ok() ? std::move(*parsed) : BaseMap{};
  }();
  return map;
}

bool inTriangles(const std::vector<Point>& t, Point p) {
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    auto side = [](Point a, Point b, Point c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    double d1 = side(t[i], t[i + 1], p), d2 = side(t[i + 1], t[i + 2], p), d3 = side(t[i + 2], t[i], p);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(negative && positive)) return true;
  }
  return false;
}

// Metres on the ground per world point (zoom 0) at a latitude.
double metresPerWorldPoint(double latitude) {
  return 40075016.686 * std::cos(latitude * std::numbers::pi / 180) / kWorldSize;
}

double distanceToSegment(Point p, Point a, Point b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

double distanceToLines(const std::vector<Ring>& lines, Point p) {
  double best = INFINITY;
  for (const auto& l : lines) {
    for (std::size_t i = 0; i + 1 < l.size(); ++i) best = std::min(best, distanceToSegment(p, l[i], l[i + 1]));
  }
  return best;
}

// How far (metres) a place is from the water the closest level draws: 0 inside a lake or the
// sea, else to the nearest shore, the edge of a wide river (drawn as wide as it is) or a river's
// line.
double metresFromWater(const BaseMap& map, Coordinate c) {
  const BaseMapLevel& level = *map.levelFor(kMaxZoom);
  Point p = worldPoint(c);
  if (inTriangles(level.fill().water, p)) return 0;
  double perMetre = 1 / metresPerWorldPoint(c.latitude);
  double world = std::min({distanceToLines(level.water, p),
                           std::max(0.0, distanceToLines(level.wideRivers, p) - kWideRiverMetres / 2 * perMetre),
                           distanceToLines(level.rivers, p), distanceToLines(level.streams, p)});
  return world / perMetre;
}

// The seed's places on lakes, the Danube and the Delta, by their names.
bool isWaterPlace(const std::string& name) {
  for (const char* start : {"Lacul ", "Balta ", "Dunărea ", "Brațul ", "Canalul ", "Clisura Dunării"}) {
    if (name.starts_with(start)) return true;
  }
  return false;
}

// Water places of the seed that the map does not draw water within a few hundred metres of:
// GSHHG holds only the larger lakes and reservoirs, and its rivers (the Danube's reaches and
// arms among them) are lines that may run a kilometre or more from the true bank. Each entry
// is checked to be still off the water, so it is struck out once the map draws its water.
const std::map<long long, std::string_view> kOffTheDrawnWater = {
    {1, "Lacul Snagov"}, {2, "Lacul Căldărușani"}, {4, "Lacul Pantelimon"}, {5, "Lacul Mogoșoaia"},
    {6, "Lacul Buftea"}, {7, "Lacul Herăstrău"}, {8, "Lacul Morii"}, {9, "Lacul Tei"}, {10, "Lacul Floreasca"},
    {11, "Lacul Văcărești"}, {12, "Balta Comana"}, {13, "Dunărea la Giurgiu"}, {14, "Lacul Mihăilești"},
    {16, "Lacul Vâlcele"}, {17, "Lacul Budeasa"}, {18, "Lacul Izvorul Muntelui"}, {19, "Lacul Bâtca Doamnei"},
    {20, "Lacul Pângărați"}, {21, "Lacul Roșu"}, {22, "Lacul Sfânta Ana"}, {23, "Lacul Zetea"},
    {24, "Lacul Frumoasa"}, {25, "Lacul Poiana Uzului"}, {27, "Lacul Galbeni"}, {28, "Lacul Belci"},
    {29, "Lacul Colibița"}, {30, "Lacul Tarnița"}, {32, "Lacul Gilău"}, {33, "Lacul Vidra"},
    {34, "Lacul Brădișor"}, {35, "Lacul Râureni"}, {36, "Lacul Surduc"}, {37, "Lacul Bezid"},
    {38, "Lacul Siriu"}, {39, "Lacul Paltinu"}, {40, "Lacul Măneciu"}, {43, "Lacul Stânca-Costești"},
    {44, "Lacul Dracșani"}, {45, "Lacul Ciric"}, {46, "Lacul Aroneanu"}, {47, "Lacul Hânsca"},
    {48, "Lacul Cuejdel"}, {49, "Lacul Brateș"}, {50, "Lacul Lilieci"}, {55, "Lacul Tașaul"},
    {57, "Lacul Bugeac"}, {58, "Lacul Dunăreni"}, {59, "Dunărea la Cernavodă"}, {60, "Lacul Iezerul Mostiștea"},
    {61, "Lacul Fundata"}, {62, "Lacul Amara"}, {63, "Lacul Strachina"}, {65, "Lacul Jijila"},
    {67, "Lacul Ișalnița"}, {68, "Dunărea la Calafat"}, {69, "Lacul Cincis"}, {70, "Lacul Valea de Pești"},
    {71, "Lacul Leșu"}, {72, "Lacul Vârșolț"}, {73, "Lacul Secu"}, {74, "Lacul Trei Ape"},
    {75, "Dunărea la Orșova"}, {76, "Clisura Dunării la Dubova"}, {78, "Lacul Ostrovu Mare"},
    {79, "Dunărea la Turnu Măgurele"}, {80, "Dunărea la Zimnicea"}, {82, "Balta Mică a Brăilei"},
    {83, "Lacul Jirlău"}, {86, "Dunărea la Isaccea"}, {89, "Lacul Arcești"}, {98, "Lacul Mesentea"},
    {100, "Lacul Ghioroc"}, {102, "Lacul Firiza"}, {103, "Lacul Bodi"}, {104, "Lacul Noua"},
    {105, "Lacul Dumbrăvița"}, {107, "Lacul Avrig"}, {108, "Lacul Gura Râului"}, {109, "Lacul Pârcovaci"},
    {110, "Lacul Solești"}, {112, "Lacul Călimănești"}, {113, "Lacul Rogojești"}, {114, "Lacul Dragomirna"},
    {115, "Lacul Reci"}, {117, "Lacul Ceauru"}, {120, "Canalul Crișan-Caraorman"},
    {121, "Canalul Dunărea Veche"}, {122, "Lacul Fortuna"}, {127, "Lacul Roșu din Deltă"},
    {129, "Lacul Matița"}, {131, "Lacul Trei Iezere"}, {132, "Lacul Dranov"}, {133, "Canalul Litcov"},
    {134, "Canalul Sireasa"}, {135, "Brațul Sfântu Gheorghe"}, {136, "Brațul Chilia"}, {137, "Brațul Sulina"},
    {138, "Lacul Nebunu"}, {140, "Canalul Pardina"}, {141, "Lacul Babina"}, {142, "Lacul Somova"},
    {143, "Lacul Lumina"}, {144, "Lacul Babadag"},
};

TEST(BaseMap, EveryLevelDrawsTheRealLandAndWater) {
  const BaseMap& map = bundled();
  ASSERT_EQ(map.levels.size(), 4u);
  enum Kind { Land, Water, Neighbour };
  struct Case {
    const char* where;
    Coordinate at;
    Kind kind;
  } cases[] = {
      {"Bucharest", {44.43, 26.10}, Land},
      {"Cluj-Napoca", {46.77, 23.59}, Land},
      {"Suceava", {47.65, 26.25}, Land},
      {"Budapest", {47.50, 19.04}, Neighbour},
      {"Chișinău", {47.01, 28.86}, Neighbour},
      {"Sofia", {42.70, 23.32}, Neighbour},
      {"Belgrade", {44.80, 20.47}, Neighbour},
      {"the Black Sea off Constanța", {44.10, 29.20}, Water},
      {"the Black Sea off Sulina", {45.10, 30.20}, Water},
      {"the open Black Sea", {43.40, 31.50}, Water},
      {"Lake Razim", {44.90, 28.95}, Water},
  };
  for (std::size_t i = 0; i < map.levels.size(); ++i) {
    const BaseMapFill& fill = map.levels[i].fill();
    ASSERT_FALSE(fill.land.empty());
    ASSERT_FALSE(fill.water.empty());
    for (const auto& c : cases) {
      Point p = worldPoint(c.at);
      bool water = inTriangles(fill.water, p), land = inTriangles(fill.land, p);
      EXPECT_EQ(water, c.kind == Water) << c.where << " at level " << i;
      if (c.kind != Water) {
        EXPECT_EQ(land, c.kind == Land) << c.where << " at level " << i;
      }
    }
  }
}

TEST(BaseMap, DetailFollowsTheZoom) {
  const BaseMap& map = bundled();
  ASSERT_EQ(map.levels.size(), 4u);
  auto points = [](const std::vector<Ring>& rings) {
    std::size_t n = 0;
    for (const auto& r : rings) n += r.size();
    return n;
  };
  // The country's outline gains points with each level; the country view holds few.
  for (std::size_t i = 1; i < map.levels.size(); ++i) {
    EXPECT_LT(points(map.levels[i - 1].country), points(map.levels[i].country)) << i;
  }
  EXPECT_LT(points(map.levels[0].country), 500u);
  // Small rivers are drawn from the counties' level on only.
  EXPECT_TRUE(map.levels[0].streams.empty());
  EXPECT_TRUE(map.levels[1].streams.empty());
  EXPECT_FALSE(map.levels[2].streams.empty());
  // The closest level's coast follows the data closely: Romania's outline is thousands of points.
  EXPECT_GT(points(map.levels[3].country), 2000u);
}

// The places of the seed on lakes, the Danube and the Delta lie in, or within a few hundred
// metres of, the water the map draws at its closest level.
TEST(BaseMap, TheSeedsWaterPlacesLieOnTheDrawnWater) {
  auto seed = json::parse(readFile(std::string(FISHMAP_TEST_RESOURCES) + "/seed/places.json"));
  ASSERT_TRUE(seed.ok());
  Value places = (*seed)["locations"];
  ASSERT_TRUE(places.isList());
  constexpr double kFewHundredMetres = 400;
  int checked = 0, off = 0;
  for (std::size_t i = 0; i < places.count(); ++i) {
    Value place = places.at(i);
    long long id = place["id"].intValue();
    if (!isWaterPlace(std::string(place["name"].text()))) continue;
    Coordinate at{std::stod(std::string(place["gps_lat"].text())), std::stod(std::string(place["gps_long"].text()))};
    double metres = metresFromWater(bundled(), at);
    if (auto entry = kOffTheDrawnWater.find(id); entry != kOffTheDrawnWater.end()) {
      ++off;
      EXPECT_EQ(place["name"].text(), entry->second) << "the list names the seed's place " << id;
      EXPECT_GT(metres, kFewHundredMetres) << place["name"].text() << " (" << id
                                           << ") now lies on the drawn water: strike it from the list";
    } else {
      ++checked;
      EXPECT_LE(metres, kFewHundredMetres) << place["name"].text() << " (" << id << ") is "
                                           << static_cast<int>(metres) << " m from the drawn water";
    }
  }
  EXPECT_EQ(off, static_cast<int>(kOffTheDrawnWater.size())) << "every entry is a water place of the seed";
  EXPECT_GE(checked, 20);
}

TEST(BaseMap, MalformedResourcesAreRefusedWithAReason) {
  struct Case {
    const char* name;
    const char* json;
  } cases[] = {
      {"not json", "{levels"},
      {"not an object", "[]"},
      {"no levels", R"({"name": "România"})"},
      {"no level at all", R"({"levels": []})"},
      {"a level without its zoom", R"({"levels": [{"water": []}]})"},
      {"levels out of zoom order", R"({"levels": [{"minZoom": 7}, {"minZoom": 7}]})"},
      {"an odd count of numbers", R"({"levels": [{"minZoom": 0, "water": [[45, 25, 46]]}]})"},
      {"a text for a number", R"({"levels": [{"minZoom": 0, "rivers": [[45, "25", 46, 26]]}]})"},
      {"a latitude beyond the pole", R"({"levels": [{"minZoom": 0, "borders": [[95, 25, 46, 26]]}]})"},
      {"a ring that is not a list", R"({"levels": [{"minZoom": 0, "country": [{"ring": []}]}]})"},
      {"a list that is not one", R"({"levels": [{"minZoom": 0, "streams": 3}]})"},
  };
  for (const auto& c : cases) {
    auto map = parseBaseMap(c.json);
    EXPECT_FALSE(map.ok()) << c.name;
    if (!map.ok()) {
      EXPECT_FALSE(map.error().message.empty()) << c.name;
    }
  }
}

TEST(BaseMap, AMissingResourceLeavesAPlainMapAndSaysSo) {
  auto empty = std::filesystem::temp_directory_path() / ("fishmap-maps-empty-bundle-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  phone::setBundle(empty.string());
  resetSharedBaseMapForTesting();
  log::setEcho(false);
  log::clearCaptured();
  auto map = sharedBaseMap();
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->levels.empty());
  auto lines = log::captured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("maps/romania.json"), std::string::npos);
  // Asked again, it does not try (and complain) again.
  sharedBaseMap();
  EXPECT_EQ(log::captured().size(), 1u);

  phone::setBundle(FISHMAP_TEST_RESOURCES);
  resetSharedBaseMapForTesting();
  EXPECT_EQ(sharedBaseMap()->levels.size(), 4u);
  std::filesystem::remove_all(empty);
}

// The country as the map tab opens on it, and the Delta close up, against golden pictures.
TEST(BaseMap, TheCountryAndTheDeltaMatchTheirGoldenPictures) {
  dispatch::runloop::setClockMode(dispatch::runloop::ClockMode::Manual);
  dispatch::runloop::reset();
  phone::setBundle(FISHMAP_TEST_RESOURCES);
  resetSharedBaseMapForTesting();
  resetServiceForTesting();
  provideServiceKey("k");
  struct Case {
    const char* golden;
    Camera camera;
  } cases[] = {
      {"country.png", Camera::at(45.70042, 25.74646, 5)},
      {"delta_zoom10.png", Camera::at(45.12, 29.30, 10)},
  };
  for (const auto& c : cases) {
    auto map = *MapView::create({0, 0, 320, 568}, c.camera);
    auto status = render::checkGoldenImage(render::renderView(*map, 1),
                                           std::string(FISHMAP_MAPS_GOLDEN_DIR) + "/" + c.golden, 8, 200);
    EXPECT_TRUE(status.ok()) << c.golden << ": " << status.error().message;
  }
  dispatch::runloop::reset();
}

}  // namespace
}  // namespace fm::maps
