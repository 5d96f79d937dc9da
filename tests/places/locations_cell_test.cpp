// The place cell: the place row, the strips, the comment list and box, the add-photo row.

#include "map/place_cell/locations_cell.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/cache/ftw_cache.h"
#include "core/util/hex_color.h"
#include "platform/foundation/settings.h"
#include "platform/dispatch/dispatch.h"
#include "platform/ui/text_metrics.h"
#include "tests/images/test_images.h"
#include "tests/places/places_fixture.h"

namespace {

namespace runloop = fm::dispatch::runloop;
using fm::ui::CellStyle;
using fm::ui::Rect;
namespace MediaCellType = tk::MediaCellType;
namespace MediaKind = tk::MediaKind;
using tk::TKLocationsCell;

// Drives a tk::TKLocationsCell through its two forms: a place row filled by changeLabelsFor from a
// record dictionary, and media cells built from a type and a list of links or comments. A
// RecordingDelegate serves as the cell's media delegate and logs every tap, comment and add-photo
// request, so each test compares what the cell reported with what it expects. Photo and video
// images come from a local ImageServer, and the tests spin the run loop (runUntil, drain,
// runUntilIdle) so downloads finish before images and frames are checked. Tap holds one reported
// thumbnail touch as kind and index; the defaulted equality lets whole vectors of taps be compared
// in one EXPECT_EQ.
struct Tap {
  int kind = -1;
  int index = -1;
  friend bool operator==(const Tap&, const Tap&) = default;
};

// Records each callback instead of acting on it; the vectors keep call order, so a test checks
// both what was reported and in which sequence.
class RecordingDelegate : public tk::TKMediaCellDelegate {
 public:
  void userDidTouchDownMediaCellOfType(int kind, int index) override { taps.push_back({kind, index}); }
  void userWantsToAddComment(const std::string& comment) override { comments.push_back(comment); }
  void userWantsToAddToLocation() override { ++addPhoto; }
  std::vector<Tap> taps;
  std::vector<std::string> comments;
  int addPhoto = 0;
};

// gtest builds a new fixture for each TEST_F, so every test starts with a fresh delegate holding
// no taps, comments or add-photo counts.
class LocationsCell : public tk::testing::PlacesTest {
 protected:
  // Returns null both when no view carries the tag and when the tagged view is not a Button, so
  // callers must check the result before use.
  std::shared_ptr<fm::ui::Button> buttonTagged(fm::ui::View& root, int tag) {
    return std::dynamic_pointer_cast<fm::ui::Button>(root.viewWithTag(tag));
  }
  // Sends TouchUpInside straight to the button's actions; the ASSERT_TRUE returns from this helper
  // only, so a missing button records a failure but the calling test goes on.
  void tap(fm::ui::View& root, int tag) {
    auto button = buttonTagged(root, tag);
    ASSERT_TRUE(button) << "no button tagged " << tag;
    button->sendActions(fm::ui::ControlEvent::TouchUpInside);
  }
  // Builds n addresses as base + index + ".png": links(2) gives base0.png and base1.png, and
  // links(2, "v") gives v0.png and v1.png.
  static fm::Value links(int n, const std::string& base = "http://127.0.0.1:1/p") {
    fm::Value out = fm::Value::newList();
    for (int i = 0; i < n; ++i) out.append(base + std::to_string(i) + ".png");
    return out;
  }
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// One cell is reused across all steps, so a frame left from the previous record would show up. An
// absent, null or empty locality gives the two-line layout (name at y 20, views at 40, empty
// location line); a non-empty one gives three lines at 10, 30 and 50 with the text prefixed by
// "Localitate:".
TEST_F(LocationsCell, APlaceWithoutLocalityMovesNameAndViewsTowardsTheMiddleWhateverTheCellShowedBefore) {
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, "LocationsCellIdentifier");
  struct Step {
    fm::Value locality;
    double nameY, viewsY;
    const char* line;
  } steps[] = {
      {fm::Value(), 20, 40, ""},                                // absent
      {fm::Value(), 20, 40, ""},                                // again on the same cell
      {fm::Value("Snagov"), 10, 50, "Localitate:Snagov"},       // back to the three lines
      {fm::Value::null(), 20, 40, ""},                          // null
      {fm::Value("Sfântu Gheorghe"), 10, 50, "Localitate:Sfântu Gheorghe"},
      {fm::Value(""), 20, 40, ""},                              // empty text
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    fm::Value record = fm::Value::dict({{"name", "Lacul Snagov"}, {"views", 7}, {"pin", "pin_1"}});
    // An absent step leaves the key out of the record entirely, which is a different case from
    // storing null under it.
    if (!s.locality.isAbsent()) record.set("localitate", s.locality);
    cell->changeLabelsFor(record);
    EXPECT_EQ(cell->name()->frame(), (Rect{105, s.nameY, 150, 20}));
    EXPECT_EQ(cell->views()->frame(), (Rect{105, s.viewsY, 150, 20}));
    // The location label keeps its frame at y 30 in every step; only its text is emptied.
    EXPECT_EQ(cell->location()->frame(), (Rect{105, 30, 150, 20}));
    EXPECT_EQ(cell->location()->text(), s.line);
    EXPECT_EQ(cell->name()->text(), "Lacul Snagov");
    // The cell keeps the record it was given, and the whole record is compared.
    EXPECT_EQ(cell->infoDictionary(), record);
  }
}

// An integer is printed as is, a string yields its leading number ("41 de ori" gives 41), and an
// absent or null value yields 0.
TEST_F(LocationsCell, TheViewCountReadsTheIntegerOfViews) {
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, "LocationsCellIdentifier");
  struct Case {
    fm::Value views;
    const char* text;
  } cases[] = {{fm::Value(0), "0 vizualizari"},
               {fm::Value(3287), "3287 vizualizari"},
               {fm::Value("41 de ori"), "41 vizualizari"},
               {fm::Value(), "0 vizualizari"},
               {fm::Value::null(), "0 vizualizari"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cell->changeLabelsFor(fm::Value::dict({{"name", "x"}, {"views", c.views}}));
    EXPECT_EQ(cell->views()->text(), c.text);
  }
}

// The record from place(1, ...) must give the marker image named pin_1, at a fixed frame on the
// right of the row.
TEST_F(LocationsCell, TheMarkerIsThePinImageOfTheRecord) {
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, "LocationsCellIdentifier");
  cell->changeLabelsFor(place(1, "Lacul Snagov"));
  EXPECT_EQ(cell->type()->image(), fm::ui::Image::named("pin_1"));
  EXPECT_EQ(cell->type()->frame(), (Rect{260, 8, 58, 65}));
}

// Only the first photo address is fetched, its image is stored in FTWCache under that address, and
// a later record with the same first address is shown from the cache, so the server sees a single
// hit.
TEST_F(LocationsCell, TheFirstPhotoComesThroughTheCacheAndAPlaceWithoutPhotosShowsNone) {
  tk::testing::ImageServer server;
  std::string first = server.url("/loc1_0_t.png");
  server.serve("/loc1_0_t.png", 200, tk::testing::pngBytes(6, 6, 200, 0, 0));
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, "LocationsCellIdentifier");

  cell->changeLabelsFor(place(1, "Lacul Snagov", "Snagov", {first, server.url("/loc1_1_t.png")}));
  // The download is asynchronous, so the run loop is spun until the preview has an image rather
  // than checked at once.
  ASSERT_TRUE(tk::testing::runUntil([&] { return cell->imagePreview()->image() != nullptr; }));
  // The top byte of pixelAt matches the first colour argument given to pngBytes, 200.
  EXPECT_EQ(cell->imagePreview()->image()->pixelAt(0, 0) >> 24, 200u);
  EXPECT_TRUE(tk::FTWCache::objectForKey(first)) << "kept under the address";
  EXPECT_EQ(server.hits("/loc1_1_t.png"), 0) << "only the first photo";

  // Reused for a place without photos: the frame is empty.
  cell->changeLabelsFor(place(2, "Balta Albă"));
  EXPECT_EQ(cell->imagePreview()->image(), nullptr);
  // And back: the cached photo shows at once, without another download.
  cell->changeLabelsFor(place(1, "Lacul Snagov", "Snagov", {first}));
  // Checked without spinning the run loop: the cached image must already be set when
  // changeLabelsFor returns.
  EXPECT_NE(cell->imagePreview()->image(), nullptr);
  EXPECT_EQ(server.hits("/loc1_0_t.png"), 1);
}

// The server holds the response, so the download is still in flight when the cell is reused for a
// place without photos; once released and delivered, the late image must not land on the second
// place's preview.
TEST_F(LocationsCell, APhotoStillLoadingForThePreviousPlaceNeverShowsOnTheNextOne) {
  tk::testing::ImageServer server;
  server.serve("/slow.png", 200, tk::testing::pngBytes(4, 4, 90, 0, 0));
  server.hold("/slow.png");
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, "LocationsCellIdentifier");
  cell->changeLabelsFor(place(1, "Lacul Snagov", "", {server.url("/slow.png")}));
  // Waiting for the hit makes sure the request really started before the cell moves on to the next
  // record.
  ASSERT_TRUE(tk::testing::runUntil([&] { return server.hits("/slow.png") == 1; }));
  cell->changeLabelsFor(place(2, "Balta Albă"));
  server.release("/slow.png");
  // drain followed by runUntilIdle lets the released response and any completion it queues run
  // before the check.
  runloop::drain();
  runloop::runUntilIdle();
  EXPECT_EQ(cell->imagePreview()->image(), nullptr);
}

// Codes 0, 1 and 2 give white, hex f0f0f0 and opaque green; the two other codes tried here, 3 and
// -1, both give clear.
TEST_F(LocationsCell, TheBackgroundCodes) {
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, "LocationsCellIdentifier");
  struct Case {
    int code;
    fm::Color colour;
  } cases[] = {{0, fm::Color::white()},
               {1, tk::colorWithHexString("f0f0f0")},
               {2, fm::Color{0, 1, 0, 1}},
               {3, fm::Color::clear()},
               {-1, fm::Color::clear()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    cell->changeZaCellToHaveBgFor(c.code);
    EXPECT_EQ(cell->contentView()->backgroundColor(), c.colour);
  }
}

// Each known media type maps to its own reuse identifier, the unknown type 9 gets an empty one,
// and only the two strip types own a scroll view. No media cell has the place row's labels, and
// changeLabelsFor leaves its infoDictionary absent.
TEST_F(LocationsCell, EachMediaTypeHasItsReuseIdentifierAndNoPlaceRow) {
  struct Case {
    int type;
    const char* identifier;
    bool strip;
  } cases[] = {{MediaCellType::VideoStrip, "FriendSlideShowMoviesCellIdentifier", true},
               {MediaCellType::PhotoStrip, "FriendSlideShowPhotosCellIdentifier", true},
               {MediaCellType::Comments, "FriendSlideShowCommentsCellIdentifier", false},
               {MediaCellType::CommentsOrBox, "FriendSlideShowCommentsBtnCellIdentifier", false},
               {MediaCellType::AddPhotoRow, "FriendSlideShowPhotosBtnCellIdentifier", false},
               {9, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, c.type, links(2));
    EXPECT_EQ(cell->reuseIdentifier(), c.identifier);
    EXPECT_EQ(cell->scrollView() != nullptr, c.strip);
    EXPECT_EQ(cell->name(), nullptr);
    EXPECT_EQ(cell->imagePreview(), nullptr);
    cell->changeLabelsFor(place(1, "x"));  // a media cell has no row to fill
    EXPECT_TRUE(cell->infoDictionary().isAbsent());
  }
}

// Thumbnails are 73 wide on a 93-point step, so x = 10 + 93·i gives 10, 103 and 196, and the
// content width is 93·n + 20: 93·3 + 20 = 299.
TEST_F(LocationsCell, ThreeThumbnailsSitAtTenAndEveryNinetyThreePointsInAStripOf299) {
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, MediaCellType::PhotoStrip, links(3));
  cell->setMediaCellDelegate(delegate);
  // The scroll view exists from construction but is attached to the content view only once
  // drawSlideShowFor runs.
  EXPECT_EQ(cell->scrollView()->superview(), nullptr) << "placed when drawn";
  cell->drawSlideShowFor(MediaKind::Photo, links(3));

  ASSERT_EQ(cell->scrollView()->superview(), cell->contentView().get());
  EXPECT_EQ(cell->scrollView()->frame(), (Rect{0, 0, 320, 80}));
  EXPECT_EQ(cell->scrollView()->contentSize(), (fm::ui::Size{299, 80}));
  const auto& buttons = cell->scrollView()->subviews();
  ASSERT_EQ(buttons.size(), 3u);
  double xs[] = {10, 103, 196};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(buttons[i]->frame(), (Rect{xs[i], 11, 73, 58}));
    // Photo thumbnails are tagged 10 + index, and the delegate is given the index: tag 12 is
    // reported as photo index 2.
    EXPECT_EQ(buttons[i]->tag(), 10 + i);
    EXPECT_EQ(std::dynamic_pointer_cast<fm::ui::Button>(buttons[i])->image(), fm::ui::Image::named("imagePreview"));
  }
  tap(*cell, 12);
  EXPECT_EQ(delegate->taps, (std::vector<Tap>{{MediaKind::Photo, 2}}));

  // Drawn again with one link: the old thumbnails go.
  cell->drawSlideShowFor(MediaKind::Photo, links(1));
  EXPECT_EQ(cell->scrollView()->subviews().size(), 1u);
  EXPECT_EQ(cell->scrollView()->contentSize(), (fm::ui::Size{113, 80}));
}

// Video thumbnails use tags 10000 + index, apart from the photo tags starting at 10; the same 93·n
// + 20 rule gives 20 for an empty list.
TEST_F(LocationsCell, VideoThumbnailsAreTaggedFromTenThousandAndAnEmptyVideoStripIsTwentyWide) {
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, MediaCellType::VideoStrip, links(2));
  cell->setMediaCellDelegate(delegate);
  cell->drawSlideShowFor(MediaKind::Video, links(2, "v"));
  auto first = buttonTagged(*cell, 10000);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->image(), fm::ui::Image::named("videoPreview"));
  tap(*cell, 10000);
  tap(*cell, 10001);
  EXPECT_EQ(delegate->taps, (std::vector<Tap>{{MediaKind::Video, 0}, {MediaKind::Video, 1}}));

  auto empty = TKLocationsCell::initWithStyle(CellStyle::Default, MediaCellType::VideoStrip, fm::Value::newList());
  empty->drawSlideShowFor(MediaKind::Video, fm::Value::newList());
  EXPECT_EQ(empty->scrollView()->contentSize(), (fm::ui::Size{20, 80}));
  EXPECT_TRUE(empty->scrollView()->subviews().empty());
}

// A photo strip built from an empty list has no scroll view, and drawing with links later does not
// create one; a single text placed on the cell itself, not on its content view, invites the first
// photo.
TEST_F(LocationsCell, APhotoStripWithoutPhotosOnlyInvitesTheFirstOne) {
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, MediaCellType::PhotoStrip, fm::Value::newList());
  cell->drawSlideShowFor(MediaKind::Photo, links(2));
  EXPECT_EQ(cell->scrollView(), nullptr);
  std::vector<std::string> texts;
  for (const auto& v : cell->subviews())
    if (!v->text().empty()) texts.push_back(v->text());
  EXPECT_EQ(texts, std::vector<std::string>{"Adaugă prima fotografie"});
  EXPECT_TRUE(cell->contentView()->subviews().empty());
}

// Four addresses, four outcomes: a real PNG replaces the placeholder, while bytes that are not an
// image, a 404 carrying image bytes and a refused connection all leave the imagePreview
// placeholder in place.
TEST_F(LocationsCell, ThumbnailsShowWhatTheAddressServesAndKeepThePlaceholderOtherwise) {
  tk::testing::ImageServer server;
  server.serve("/a.png", 200, tk::testing::pngBytes(4, 4, 120, 0, 0));
  server.serve("/not-an-image.png", 200, fm::Bytes{'n', 'o'});
  server.serve("/gone.png", 404, tk::testing::pngBytes(4, 4, 50, 0, 0));
  fm::Value urls = fm::Value::list({server.url("/a.png"), server.url("/not-an-image.png"), server.url("/gone.png"),
                                    tk::testing::closedPortURL("/x.png")});
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, MediaCellType::PhotoStrip, urls);
  cell->drawSlideShowFor(MediaKind::Photo, urls);
  runloop::drain();
  runloop::runUntilIdle();
  auto placeholder = fm::ui::Image::named("imagePreview");
  ASSERT_NE(buttonTagged(*cell, 10)->image(), placeholder);
  EXPECT_EQ(buttonTagged(*cell, 10)->image()->pixelAt(0, 0) >> 24, 120u);
  for (int tag : {11, 12, 13}) EXPECT_EQ(buttonTagged(*cell, tag)->image(), placeholder) << tag;

  // Not cached: drawing again reads the address again.
  cell->drawSlideShowFor(MediaKind::Photo, urls);
  runloop::drain();
  runloop::runUntilIdle();
  EXPECT_EQ(server.hits("/a.png"), 2);
}

// The still comes from /vi/<id>/1.jpg on the host set by overrideServerHost, with the id being the
// last part of the /v/<id> address; an id with no served still keeps the videoPreview placeholder,
// though the request is still made.
TEST_F(LocationsCell, AVideoThumbnailIsTheServicesStillOfTheVideosId) {
  tk::testing::ImageServer server;
  // The video service stands on the application's server, wherever that is.
  std::string host = server.url("").substr(std::string("http://").size());
  // The scheme is cut from the server's address, leaving host and port, which is what
  // overrideServerHost is given here.
  fm::overrideServerHost(host);
  server.serve("/vi/yCWKRh6p_bq/1.jpg", 200, tk::testing::jpegBytes(8, 6, 0, 160, 0));
  fm::Value videos = fm::Value::list({server.url("/v/yCWKRh6p_bq"), server.url("/v/nu-exista")});
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, MediaCellType::VideoStrip, videos);
  cell->drawSlideShowFor(MediaKind::Video, videos);
  runloop::drain();
  runloop::runUntilIdle();
  auto still = buttonTagged(*cell, 10000)->image();
  ASSERT_NE(still, fm::ui::Image::named("videoPreview"));
  // Bits 16 to 23 of the pixel match the second colour argument passed to jpegBytes, 160.
  EXPECT_EQ((still->pixelAt(0, 0) >> 16) & 0xff, 160u);
  EXPECT_EQ(buttonTagged(*cell, 10001)->image(), fm::ui::Image::named("videoPreview"));
  EXPECT_EQ(server.hits("/vi/nu-exista/1.jpg"), 1);
}

// The comment box is a 300 by 80 editable text view with a send button tagged 5 under it; each tap
// passes the current text to userWantsToAddComment, the empty string included, without clearing
// the box.
TEST_F(LocationsCell, TheCommentBoxReportsItsTextEvenEmptyAndKeepsIt) {
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, MediaCellType::CommentsOrBox, fm::Value::newList());
  cell->setMediaCellDelegate(delegate);
  cell->addButtonForType(tk::CellButtonKind::CommentBox);
  ASSERT_TRUE(cell->commentsView());
  EXPECT_EQ(cell->commentsView()->frame(), (Rect{10, 20, 300, 80}));
  EXPECT_TRUE(cell->commentsView()->isEditable());
  EXPECT_EQ(buttonTagged(*cell, 5)->frame(), (Rect{10, 121, 172, 37}));

  cell->commentsView()->setText("Merită, am prins un șalău.");
  tap(*cell, 5);
  // The box keeps the text until the screen has it taken: a comment that fails can go again.
  EXPECT_EQ(cell->commentsView()->text(), "Merită, am prins un șalău.");
  cell->commentsView()->setText("");
  tap(*cell, 5);
  EXPECT_EQ(delegate->comments, (std::vector<std::string>{"Merită, am prins un șalău.", ""}));
  // Sending a comment must not be reported as a thumbnail tap or an add-photo request.
  EXPECT_TRUE(delegate->taps.empty());
  EXPECT_EQ(delegate->addPhoto, 0);
}

// The add-photo row has only a button tagged 6, 21 points down, whose tap reaches
// userWantsToAddToLocation once; no comment box is created.
TEST_F(LocationsCell, TheAddPhotoRowAsksToAddAPhoto) {
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, MediaCellType::AddPhotoRow, links(1));
  cell->setMediaCellDelegate(delegate);
  cell->addButtonForType(tk::CellButtonKind::AddPhoto);
  EXPECT_EQ(buttonTagged(*cell, 6)->frame(), (Rect{10, 21, 172, 37}));
  tap(*cell, 6);
  EXPECT_EQ(delegate->addPhoto, 1);
  EXPECT_EQ(cell->commentsView(), nullptr);
}

// Without a delegate the send tap is dropped and the text stays; with one, touchMediaCell on a
// button tagged 7, which is none of the cell's own tags, calls no delegate method.
TEST_F(LocationsCell, TapsWithoutADelegateOrOnAnUnknownTagDoNothing) {
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, MediaCellType::CommentsOrBox, fm::Value::newList());
  cell->addButtonForType(tk::CellButtonKind::CommentBox);
  cell->commentsView()->setText("fără cine să asculte");
  tap(*cell, 5);
  EXPECT_EQ(cell->commentsView()->text(), "fără cine să asculte") << "nobody took it: the text stays";

  cell->setMediaCellDelegate(delegate);
  fm::ui::Button other;
  other.setTag(7);
  cell->touchMediaCell(other);
  EXPECT_TRUE(delegate->taps.empty());
  EXPECT_TRUE(delegate->comments.empty());
  EXPECT_EQ(delegate->addPhoto, 0);
}

// addCommentsFrom first clears the content view, then adds an author label and a read-only text
// view for each comment. Names are capitalised word by word (ion POPESCU becomes Ion Popescu), and
// a missing name gives empty text. Each block takes 20 for the author plus the measured height +
// 30 for the text, so the third author sits at y = h0 + h1 + 60.
TEST_F(LocationsCell, TheCommentListStacksAuthorAndTextByMeasuredHeights) {
  fm::Value comments = fm::Value::list({
      fm::Value::dict({{"comment", "Scurt."}, {"first_name", "ion"}, {"last_name", "POPESCU"}}),
      fm::Value::dict({{"comment", std::string(400, 'a')}, {"first_name", "ștefan"}, {"last_name", "bARBU"}}),
      fm::Value::dict({{"comment", "Fără nume"}}),
  });
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, MediaCellType::CommentsOrBox, comments);
  cell->contentView()->addSubview(std::make_shared<fm::ui::Label>(Rect{0, 0, 10, 10}));
  cell->addCommentsFrom(comments);

  const auto& views = cell->contentView()->subviews();
  ASSERT_EQ(views.size(), 6u) << "what was there before is gone";
  // The expected frames are built from heightForText, the same measure the cell uses, rather than
  // from fixed numbers that depend on the font.
  double h0 = TKLocationsCell::heightForText("Scurt.");
  double h1 = TKLocationsCell::heightForText(std::string(400, 'a'));
  EXPECT_GT(h1, 3 * h0) << "a long text wraps within 300 points";
  EXPECT_EQ(views[0]->text(), "Ion Popescu");
  EXPECT_EQ(views[0]->frame(), (Rect{10, 0, 300, 20}));
  EXPECT_EQ(views[1]->text(), "Scurt.");
  EXPECT_EQ(views[1]->frame(), (Rect{10, 20, 300, h0 + 30}));
  EXPECT_FALSE(std::dynamic_pointer_cast<fm::ui::TextView>(views[1])->isEditable());
  EXPECT_EQ(views[2]->text(), "Ștefan Barbu");
  EXPECT_EQ(views[2]->frame(), (Rect{10, h0 + 30, 300, 20}));
  EXPECT_EQ(views[3]->frame(), (Rect{10, h0 + 50, 300, h1 + 30}));
  EXPECT_EQ(views[4]->text(), "") << "no name: no \"(null)\"";
  EXPECT_EQ(views[4]->frame().y(), h0 + h1 + 60);
}

// Across short, long, multi-line and empty texts, the body's inset plus line padding must line its
// text up with the author's x, its wrap width must be the 300 points heightForText measured at,
// and the drawn text must end at least 8 points above the next author.
TEST_F(LocationsCell, ACommentsTextStartsUnderItsAuthorAndEndsWellAboveTheNextAuthor) {
  const std::vector<std::string> texts = {
      "Scurt.",
      "Zonă cu adâncimi variate și multe obstacole pe fund; recomandăm fir gros și răbdare la fiecare lansare.",
      std::string(200, 'm'),
      "Un rând\nși încă unul\nși al treilea.",
      "",
  };
  fm::Value comments = fm::Value::newList();
  for (const auto& text : texts)
    comments.append(fm::Value::dict({{"comment", text}, {"first_name", "ana"}, {"last_name", "dinu"}}));
  auto cell = TKLocationsCell::initWithStyle(CellStyle::Default, MediaCellType::CommentsOrBox, comments);
  cell->addCommentsFrom(comments);
  const auto& views = cell->contentView()->subviews();
  ASSERT_EQ(views.size(), 2 * texts.size());
  constexpr double kGap = 8;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    auto author = views[2 * i];
    auto body = std::dynamic_pointer_cast<fm::ui::TextView>(views[2 * i + 1]);
    ASSERT_TRUE(body);
    fm::ui::EdgeInsets inset = body->textContainerInset();
    EXPECT_DOUBLE_EQ(body->frame().x() + inset.left + fm::ui::TextView::kLinePadding, author->frame().x())
        << "the text's left edge is the author's";
    EXPECT_DOUBLE_EQ(body->wrapWidth(body->frame().width()), 300) << "wraps where its height was measured";
    // The drawn height uses the body's own font and word wrapping, which can differ from
    // heightForText's bold, character-wrapped measure; the test checks that the frame's extra 30
    // points still cover it.
    double drawn = texts[i].empty() ? 0
                                    : fm::ui::measureText(texts[i], body->font(), {body->wrapWidth(300), 999},
                                                          fm::ui::LineBreakMode::WordWrap, 0)
                                          .height;
    double textBottom = body->frame().y() + inset.top + drawn;
    EXPECT_LE(textBottom, body->frame().maxY()) << "the whole text shows";
    // The last comment has no following author, so only its fit inside its own frame is checked.
    if (i + 1 < texts.size()) {
      EXPECT_LE(textBottom + kGap, views[2 * i + 2]->frame().y()) << "a gap before the next comment";
    }
  }
}

// heightForText measures in Arial-BoldMT 14 inside a 300 by 999 box with character wrapping and
// returns 0 for empty text; a full sentence must measure taller than a single word.
TEST_F(LocationsCell, HeightForTextIsTheRenderersWrappedHeightInTheBoldFont) {
  EXPECT_EQ(TKLocationsCell::heightForText(""), 0);
  std::string text = "Zonă cu adâncimi variate și multe obstacole pe fund; recomandăm fir gros și răbdare.";
  double expected = fm::ui::measureText(text, fm::ui::Font("Arial-BoldMT", 14), fm::ui::Size{300, 999},
                                        fm::ui::LineBreakMode::CharWrap, 0)
                        .height;
  EXPECT_DOUBLE_EQ(TKLocationsCell::heightForText(text), expected);
  EXPECT_GT(expected, TKLocationsCell::heightForText("Zonă")) << "two lines at least";
}

}  // namespace
