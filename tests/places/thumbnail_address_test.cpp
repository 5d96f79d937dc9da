// Where the thumbnails of a strip are read from.

#include "map/place_cell/thumbnail_address.h"

#include <gtest/gtest.h>

#include "map/place_cell/media_cell_delegate.h"

namespace {

namespace MediaKind = tk::MediaKind;
using tk::VideoService;

const VideoService kService{"http://video.test", "http://img.video.test"};

TEST(ThumbnailAddress, AVideoIdIsTheLinkWithoutEveryLinkPrefix) {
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
    EXPECT_EQ(tk::videoIdFromLink(c.link, kService), c.id);
  }
}

TEST(ThumbnailAddress, APhotoIsItsOwnAddressAndAVideoAStillOnTheImageHost) {
  EXPECT_EQ(tk::thumbnailAddress(MediaKind::Photo, "http://x.test/p/1_t.png", kService), "http://x.test/p/1_t.png");
  EXPECT_EQ(tk::thumbnailAddress(MediaKind::Video, "http://video.test/v/yCWKRh6p_bq", kService),
            "http://img.video.test/vi/yCWKRh6p_bq/1.jpg");
}

}  // namespace
