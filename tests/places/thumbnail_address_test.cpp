// Where the thumbnails of a strip are read from.

#include "map/place_cell/thumbnail_address.h"

#include <gtest/gtest.h>

#include "map/place_cell/media_cell_delegate.h"
#include "platform/foundation/settings.h"
#include "platform/media/movie_player.h"
#include "platform/media/video_still.h"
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

// One check decides for the place cell's video thumbnails and for the movie player's still: a
// link asks for the still of its id only when the id is a plain one, so a stored link can never
// change the path asked of the video service.
TEST_F(ThumbnailAddress, AVideoLinkAsksForAStillOnlyWhenItsIdIsPlain) {
  const std::string service = fm::videoLinkPrefix();
  struct Case {
    std::string link;
    std::string id;  // the id whose still is asked for; empty: nothing is asked
  } cases[] = {
      {service + "yCWKRh6p_bq", "yCWKRh6p_bq"},
      {service + "a-b_c9", "a-b_c9"},
      {service + "abc/../../media/seed/x", ""},
      {service + "../../index.php", ""},
      {service + "abc?x=1", ""},
      {service + "abc#t=10", ""},
      {service + "abc%2F..%2Fx", ""},
      {service + "ab c", ""},
      {service + "\xc4\x83" "bc", ""},  // a letter outside ASCII
      {service + "abc\n", ""},
      {service, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    std::string still = c.id.empty() ? "" : fm::videoThumbnailAddress(c.id);
    EXPECT_EQ(tk::thumbnailAddress(MediaKind::Video, c.link), still);
    // The player shows the service's large still of the same video.
    EXPECT_EQ(fm::media::MoviePlayerController::stillAddressFor(c.link),
              c.id.empty() ? "" : fm::media::videoLargeStillAddress(c.id));
  }
  // A strip's bare id and a link with the prefix twice keep their ids; the check still applies.
  EXPECT_EQ(tk::thumbnailAddress(MediaKind::Video, "yCWKRh6p_bq"), fm::videoThumbnailAddress("yCWKRh6p_bq"));
  EXPECT_EQ(tk::thumbnailAddress(MediaKind::Video, service + service + "ab"), fm::videoThumbnailAddress("ab"));
  EXPECT_EQ(tk::thumbnailAddress(MediaKind::Video, "ab/../x"), "");
  EXPECT_EQ(tk::thumbnailAddress(MediaKind::Video, ""), "");
}

}  // namespace
