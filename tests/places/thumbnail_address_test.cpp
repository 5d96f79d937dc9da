// Where the thumbnails of a strip are read from.

#include "map/place_cell/thumbnail_address.h"

#include <gtest/gtest.h>

#include "map/place_cell/media_cell_delegate.h"
#include "platform/foundation/settings.h"
#include "tests/places/places_fixture.h"

namespace {

namespace MediaKind = tk::MediaKind;

TEST(VideoId, IsTheLinkWithoutEveryLinkPrefix) {
  const std::string prefix = "http://video.test/v/";
  struct Case {
    const char* link;
    const char* id;
  } cases[] = {
      {"http://video.test/v/yCWKRh6p_bq", "yCWKRh6p_bq"},
      {"yCWKRh6p_bq", "yCWKRh6p_bq"},                              // a bare id stays
      {"http://video.test/v/http://video.test/v/ab", "ab"},        // every occurrence goes
      {"http://video.test/v/ab?x=http://video.test/v/", "ab?x="},  // also after the id
      {"http://other.test/v/ab", "http://other.test/v/ab"},        // another service is left alone
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(tk::videoIdFromLink(c.link, prefix), c.id);
  }
  EXPECT_EQ(tk::videoIdFromLink("abc", ""), "abc");
}

class ThumbnailAddress : public tk::testing::PlacesTest {};

TEST_F(ThumbnailAddress, APhotoIsItsOwnAddressAndAVideoAStillOnTheServicesImageHost) {
  EXPECT_EQ(tk::thumbnailAddress(MediaKind::Photo, "http://x.test/p/1_t.png"), "http://x.test/p/1_t.png");
  std::string link = fm::videoLinkPrefix() + "yCWKRh6p_bq";
  EXPECT_EQ(tk::thumbnailAddress(MediaKind::Video, link), fm::settings().videoImageHost + "/vi/yCWKRh6p_bq/1.jpg");

  // The stand-ins follow the server the application is pointed at, and so do the stills.
  fm::overrideServerHost("127.0.0.1:40404");
  EXPECT_EQ(tk::thumbnailAddress(MediaKind::Video, "http://127.0.0.1:40404/v/abc"),
            "http://127.0.0.1:40404/vi/abc/1.jpg");
}

}  // namespace
