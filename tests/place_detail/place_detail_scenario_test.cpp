// The place page against the reference server: a member opens a place from the places list,
// comments, adds a photo, and sees both after the places update that each reply starts; the
// page's sections, its failure alert, the photo sheet and the three ways to the map.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/net/request_type.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/tk_core_data.h"
#include "platform/foundation/calendar.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "platform/drawer/drawer_container.h"
#include "platform/media/image_picker.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/window.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

constexpr const char* kCommentPath = "/mobileApi/comments/addComment";
constexpr const char* kPhotoPath = "/mobileApi/images/addImageDecode";
constexpr const char* kUpdatePath = "/mobileApi/locations/getAllLocations";

class PlaceDetailScenario : public ScenarioTest {
 protected:
  void bootSignedIn() {
    presetSignedIn();
    boot();
    RUN("idle");
    RUN("wait 3");  // the overlay of the map's first synchronisation has gone
    // The map's first synchronisation loads the store into the places list; a run that has not
    // done it yet loads it here the same way.
    if (TKLocationsMutableArray::locationsArray().isEmpty()) TKCoreData::bringLocations();
    ASSERT_GT(TKLocationsMutableArray::locationsArray().count(), 200u);
    // The process-wide lists outlive a test; no camera target is pending at a fresh start.
    TKLocationsMutableArray::coordinateToZoomTo().removeAll();
  }

  std::shared_ptr<fm::ui::TabBarController> tabs() {
    auto container = std::static_pointer_cast<fm::drawer::DrawerContainer>(ZPTManager::sharedManager().mainTabMenu());
    return std::dynamic_pointer_cast<fm::ui::TabBarController>(container->centre());
  }
  std::shared_ptr<fm::ui::NavigationController> tabNavigation(int index) {
    return std::dynamic_pointer_cast<fm::ui::NavigationController>(tabs()->viewControllers().at(index));
  }
  std::shared_ptr<TKLocationDetailViewController> detailOnTop(int tab) {
    return std::dynamic_pointer_cast<TKLocationDetailViewController>(tabNavigation(tab)->topViewController());
  }

  // Opens the first place of the places list, as a member taps its row.
  std::shared_ptr<TKLocationDetailViewController> openFirstPlace() {
    if (!run("tab 1").ok() || !run("row 0 0").ok() || !run("wait 1").ok()) return nullptr;
    return detailOnTop(1);
  }

  // A tap in the middle of a view, wherever the table has scrolled it.
  void tapInside(const fm::ui::View& view) {
    fm::ui::Rect r = view.convertRect(view.bounds(), nullptr);
    RUN("tap-at " + std::to_string(r.x() + r.width() / 2) + " " + std::to_string(r.y() + r.height() / 2));
  }

  int commentsSection(const TKLocationDetailViewController& d) { return d.isWithMovies() ? 2 : 1; }

  // Writes `text` in the comment box, as a member does, leaving the box without the keyboard.
  void writeComment(const TKLocationDetailViewController& detail, const std::string& text) {
    RUN("scroll " + std::to_string(commentsSection(detail)) + " 1");
    auto cell = std::dynamic_pointer_cast<TKLocationsCell>(
        detail.tableView()->cellForRow({commentsSection(detail), 1}));
    ASSERT_TRUE(cell && cell->commentsView());
    tapInside(*cell->commentsView());
    RUN("type " + text);
    RUN("tap Comentarii");
  }
  void sendComment() {
    RUN("tap #" + std::to_string(CellTag::AddComment));
    RUN("wait 1");
  }
  void sendPhoto() {
    RUN("scroll 0 0");
    RUN("tap #" + std::to_string(CellTag::AddPhoto));
    RUN("sheet \"Load photo from Camera Roll\"");
    RUN(std::string("pick-photo ") + FISHMAP_BUNDLE_DIR + "/trelvikBigLogo@2x.png");
    RUN("wait 1");
  }

  bool hasComment(const TKLocationDetailViewController& d, const std::string& text) {
    for (std::size_t i = 0; i < d.commentsArray().count(); ++i)
      if (d.commentsArray().at(i)["comment"].text() == text) return true;
    return false;
  }
};

TEST_F(PlaceDetailScenario, ACommentAndAPhotoReachTheServerAndShowAfterTheUpdate) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail) << "the row opens the place";
  RUN("expect Coordonate GPS: Lat.");
  RUN("expect vizualizări");
  const std::size_t photosBefore = detail->photosArray().count();

  // The comment: typed in the box, sent with the button; its reply starts one places update.
  const int updatesBefore = requestsTo(kUpdatePath);
  RUN("scroll " + std::to_string(commentsSection(*detail)) + " 1");
  auto cell = std::dynamic_pointer_cast<TKLocationsCell>(
      detail->tableView()->cellForRow({commentsSection(*detail), 1}));
  ASSERT_TRUE(cell && cell->commentsView());
  tapInside(*cell->commentsView());
  RUN("type Crap de 5 kg la mal");
  // A tap beside the box ends the editing, so the keyboard uncovers the button.
  RUN("tap Comentarii");
  RUN("tap #" + std::to_string(CellTag::AddComment));
  RUN("wait 1");
  EXPECT_EQ(requestsTo(kCommentPath), 1);
  EXPECT_EQ(requestsTo(kUpdatePath), updatesBefore + 1) << "one update for one comment";
  EXPECT_FALSE(detail->isSendingComment());
  EXPECT_TRUE(hasComment(*detail, "Crap de 5 kg la mal"));
  RUN("expect Crap de 5 kg la mal");

  // The photo: from the library, scaled and sent; the strip grows by one after the update.
  RUN("scroll 0 0");
  RUN("tap #" + std::to_string(CellTag::AddPhoto));
  RUN("expect Select source for profile photo:");
  RUN("sheet \"Load photo from Camera Roll\"");
  RUN(std::string("pick-photo ") + FISHMAP_BUNDLE_DIR + "/trelvikBigLogo@2x.png");
  RUN("wait 1");
  EXPECT_EQ(requestsTo(kPhotoPath), 1);
  EXPECT_EQ(requestsTo(kUpdatePath), updatesBefore + 2);
  EXPECT_EQ(detail->photosArray().count(), photosBefore + 1);
  EXPECT_EQ(detail->largePhotosArray().count(), photosBefore + 1);
  // A later update that this page did not start for a sending starts nothing more.
  detail->isPerformingAction(true);
  RUN("wait 1");
  EXPECT_EQ(requestsTo(kUpdatePath), updatesBefore + 3);
}

TEST_F(PlaceDetailScenario, WithoutAMemberRecordNothingIsSentAndTheMemberIsTold) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail);
  ZPTManager::sharedManager().setInfoUser(fm::Value());
  detail->userWantsToAddComment("");
  RUN("expect Cont necesar");
  RUN("alert Ok");
  RUN("wait 1");
  EXPECT_EQ(requestsTo(kCommentPath), 0);
  EXPECT_FALSE(detail->isSendingComment());
}

TEST_F(PlaceDetailScenario, AnEmptyCommentIsSentAsIs) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail);
  RUN("scroll " + std::to_string(commentsSection(*detail)) + " 1");
  RUN("tap #" + std::to_string(CellTag::AddComment));
  RUN("wait 1");
  EXPECT_EQ(requestsTo(kCommentPath), 1);
  bool logged = false;
  for (const auto& line : serverLog()) logged = logged || line.find(kCommentPath) != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(PlaceDetailScenario, TheCommentBoxAndItsButtonStayAboveTheKeyboardWhileItIsEdited) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail);
  auto table = detail->tableView();
  const int section = commentsSection(*detail);
  RUN("scroll " + std::to_string(section) + " 1");
  auto cell = std::dynamic_pointer_cast<TKLocationsCell>(table->cellForRow({section, 1}));
  ASSERT_TRUE(cell && cell->commentsView());
  tapInside(*cell->commentsView());
  auto window = fm::ui::Application::shared().keyWindow();
  ASSERT_TRUE(window->keyboard().shown);
  const double keyboardTop = window->keyboard().frame.y();
  auto button = cell->viewWithTag(CellTag::AddComment);
  ASSERT_TRUE(button);
  EXPECT_LE(button->frameInWindow().maxY(), keyboardTop) << "the send button is above the keys";
  EXPECT_GE(cell->commentsView()->frameInWindow().y(), table->frameInWindow().y()) << "the box is in view";
  // Typed and sent straight away: the button is there to be tapped.
  RUN("type Plătică la feeder");
  RUN("tap #" + std::to_string(CellTag::AddComment));
  RUN("wait 1");
  EXPECT_EQ(requestsTo(kCommentPath), 1);
  EXPECT_FALSE(window->keyboard().shown);
  EXPECT_DOUBLE_EQ(table->contentInset().bottom, 0) << "the room for the keys goes with them";
  EXPECT_LE(table->contentOffset().y, table->maxContentOffset().y);
}

TEST_F(PlaceDetailScenario, CancelInThePhotoSheetOpensNoPickerAndNoCameraIsSaid) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail);
  RUN("scroll 0 0");
  RUN("tap #" + std::to_string(CellTag::AddPhoto));
  RUN("sheet Cancel");
  EXPECT_FALSE(fm::media::simulation::visiblePicker());
  EXPECT_FALSE(detail->presentedViewController());

  fm::media::simulation::setCameraAvailable(false);
  RUN("tap #" + std::to_string(CellTag::AddPhoto));
  RUN("sheet \"Take a new photo\"");
  RUN("expect Fără cameră");
  RUN("alert Ok");
  EXPECT_FALSE(detail->presentedViewController());
  fm::media::simulation::resetImagePicker();
}

TEST_F(PlaceDetailScenario, AReplyWithoutValidShowsTheErrorAndStillStoresItsPlaces) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail);
  const std::size_t placesBefore = TKLocationsMutableArray::locationsArray().count();
  fm::Value reply = fm::Value::dict(
      {{"locations", fm::Value::list({fm::Value::dict({{"id", 987654}, {"name", "Balta Nouă"}, {"gps_lat", "45"},
                                                       {"gps_long", "25"}, {"zoom", 12}})})}});
  detail->didReceiveInfoFromServer(reply, RequestType::PlacesUpdate);
  RUN("expect Eroare");
  RUN("expect Probleme cu comunicarea către server. Încercați mai târziu.");
  RUN("alert Ok");
  RUN("wait 1");
  EXPECT_EQ(TKLocationsMutableArray::locationsArray().count(), placesBefore + 1);
}

TEST_F(PlaceDetailScenario, APlaceWithoutVideosHasPhotosAndCommentsOnly) {
  bootSignedIn();
  fm::Value place = TKLocationsMutableArray::locationsArray().at(0);
  auto detail = TKLocationDetailViewController::initWithNibName("TKLocationDetailViewController",
                                                                fm::Value::dict({{"id", place["id"]}, {"name", "x"}}));
  tabNavigation(1)->pushViewController(detail, false);
  RUN("tab 1");
  RUN("idle");
  auto table = detail->tableView();
  ASSERT_EQ(table->numberOfSections(), 2);
  RUN("expect Galerie fotografii");
  bool firstPhotoLabel = false;
  if (auto strip = table->cellForRow({0, 0}))
    for (const auto& v : strip->subviews()) firstPhotoLabel = firstPhotoLabel || v->text() == "Adaugă prima fotografie";
  EXPECT_TRUE(firstPhotoLabel);
  RUN("scroll 1 1");
  RUN("expect Comentarii");
  EXPECT_DOUBLE_EQ(table->rectForRow({1, 0}).height(), 0);
  EXPECT_DOUBLE_EQ(table->rectForRow({1, 1}).height(), 180);
  EXPECT_FALSE(detail->locationImage()->image());
}

TEST_F(PlaceDetailScenario, ALongNameShrinksToFitTheHeaderInsteadOfLosingItsEnd) {
  bootSignedIn();
  fm::Value place = TKLocationsMutableArray::locationsArray().at(0);
  auto detail = TKLocationDetailViewController::initWithNibName(
      "TKLocationDetailViewController",
      fm::Value::dict({{"id", place["id"]}, {"name", "restaurant sfântu gheorghe – borș pescăresc"}}));
  tabNavigation(1)->pushViewController(detail, false);
  RUN("tab 1");
  RUN("idle");
  const fm::ui::Label& name = *detail->locationName();
  EXPECT_EQ(name.text(), "Restaurant Sfântu Gheorghe – Borș Pescăresc");
  const fm::ui::Font drawn = name.effectiveFont();
  EXPECT_LT(drawn.pointSize(), name.font().pointSize());
  EXPECT_LE(fm::ui::measureText(name.text(), drawn, 0, fm::ui::LineBreakMode::Clip).width, name.bounds().width());
}

TEST_F(PlaceDetailScenario, SeeOnMapFromTheListQueuesTheCoordinateAndSelectsTheMap) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail);
  fm::Value id = detail->info()["id"];
  // The map takes the queued target as it comes on screen (at once, when the tab is chosen).
  detail->seeLocationOnMap();
  RUN("wait 1");
  ZPTManager& manager = ZPTManager::sharedManager();
  EXPECT_TRUE(manager.isForSeeOnMapPin());
  EXPECT_EQ(manager.detailPinForMapID().intValue(), id.intValue());
  EXPECT_EQ(tabs()->selectedIndex(), 0);
  EXPECT_EQ(tabNavigation(1)->viewControllers().size(), 1u) << "the detail was popped";
}

TEST_F(PlaceDetailScenario, SeeOnMapFromTheMapOnlyPops) {
  bootSignedIn();
  fm::Value place = TKLocationsMutableArray::locationsArray().at(0);
  auto detail = TKLocationDetailViewController::initWithNibName("TKLocationDetailViewController", place);
  detail->setIsFromMap(true);
  tabNavigation(0)->pushViewController(detail, false);
  RUN("idle");
  detail->seeLocationOnMap();
  RUN("wait 1");
  EXPECT_TRUE(ZPTManager::sharedManager().isForSeeOnMapPin());
  EXPECT_FALSE(ZPTManager::sharedManager().isTimeToCloseRightMenuViewController());
  EXPECT_EQ(tabNavigation(0)->viewControllers().size(), 1u);
  EXPECT_EQ(TKLocationsMutableArray::coordinateToZoomTo().count(), 0u);
}

TEST_F(PlaceDetailScenario, SeeOnMapFromTheAccountAreaDismissesItAndLeavesTheArea) {
  bootSignedIn();
  fm::Value place = TKLocationsMutableArray::locationsArray().at(0);
  ZPTManager& manager = ZPTManager::sharedManager();
  manager.setIsFromRightSideMenu(true);
  auto detail = TKLocationDetailViewController::initWithNibName("TKLocationDetailViewController", place);
  EXPECT_FALSE(detail->navigationItem().rightBarButtonItem()) << "no drawer button in the account area";
  auto account = std::make_shared<fm::ui::NavigationController>(detail);
  tabs()->present(account, false);
  RUN("idle");
  const std::size_t slidesBefore = fm::ui::Application::shared().keyWindow()->layer().transitions().size();
  detail->seeLocationOnMap();
  // The whole window slides back into the application, from the left, as the area is left.
  const auto& slides = fm::ui::Application::shared().keyWindow()->layer().transitions();
  ASSERT_EQ(slides.size(), slidesBefore + 1);
  EXPECT_EQ(slides.back().type, fm::ui::TransitionType::Push);
  EXPECT_EQ(slides.back().subtype, fm::ui::TransitionSubtype::FromLeft);
  EXPECT_EQ(slides.back().duration, 0.3);
  EXPECT_EQ(slides.back().timing, fm::ui::TimingFunction::EaseInEaseOut);
  RUN("wait 1");
  EXPECT_FALSE(account->presentingViewController());
  EXPECT_FALSE(manager.isFromRightSideMenu());
  EXPECT_TRUE(manager.isTimeToCloseRightMenuViewController());
  EXPECT_EQ(tabs()->selectedIndex(), 0);
}

// ---- a comment or photo that does not go through --------------------------------------------

// How a send fails, and what the member is told.
struct SendFailure {
  const char* name;
  int status;        // the stubbed answer's status; 0: the server is down
  const char* body;  // the stubbed answer
  const char* contentType;
  const char* alertTitle;
  const char* alertMessage;
};

void PrintTo(const SendFailure& failure, std::ostream* out) { *out << failure.name; }

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kRefusalReason = "Membrul nu există sau contul nu este activat.";
constexpr const char* kGenericRefusal = "Probleme cu comunicarea către server. Încercați mai târziu.";
constexpr const char* kConnectionProblem = "Probleme cu conexiunea la internet.";

const SendFailure kSendFailures[] = {
    {"RefusedWithAReason", 200,
     R"({"valid":false,"errormessage":"Membrul nu există sau contul nu este activat."})", kJson, "Eroare",
     kRefusalReason},
    {"RefusedWithoutAReason", 500, R"({"valid":false})", kJson, "Eroare", kGenericRefusal},
    {"AnsweredWithNoJson", 502, "<html><body>Bad Gateway</body></html>", "text/html", "Conexiune",
     kConnectionProblem},
    {"ServerDown", 0, "", "", "Conexiune", kConnectionProblem},
};

class SendFailureScenario : public PlaceDetailScenario, public ::testing::WithParamInterface<SendFailure> {
 protected:
  void fail(const std::string& path) {
    if (GetParam().status == 0)
      stopServer();
    else
      stubReply(path, GetParam().status, GetParam().body, GetParam().contentType);
  }
  void recover(const std::string& path) {
    if (GetParam().status == 0)
      restartServer();
    else
      clearStub(path);
  }
  // The member is told, in the one alert, and closes it.
  void expectTold() {
    RUN(std::string("expect ") + GetParam().alertTitle);
    RUN(std::string("expect ") + GetParam().alertMessage);
    RUN("alert Ok");
    EXPECT_FALSE(run("alert Ok").ok()) << "one alert";
  }
};

// Comments go to the server reduced to ASCII; these are written without diacritics so that the
// text sent and the text shown are the same.
TEST_P(SendFailureScenario, ACommentThatFailsStaysInTheBoxAndGoesWhenSentAgain) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail);
  RUN("wait 1");
  const fm::Date placesDate = ZPTManager::sharedManager().locationsUpdate();
  const std::string text = "Salau de 3 kg la lingura";
  writeComment(*detail, text);

  fail(kCommentPath);
  sendComment();
  expectTold();
  EXPECT_EQ(detail->commentBoxText(), text) << "the text stays until the server takes it";
  EXPECT_FALSE(detail->isSendingComment());
  EXPECT_FALSE(hasComment(*detail, text));
  EXPECT_EQ(ZPTManager::sharedManager().locationsUpdate(), placesDate) << "nothing was updated";

  // Sent again as it stands, once the server takes it.
  recover(kCommentPath);
  sendComment();
  const auto forms = formsSentTo(kCommentPath);
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(formField(forms.back(), "comment"), text);
  EXPECT_EQ(detail->commentBoxText(), "") << "taken: the box empties";
  EXPECT_TRUE(hasComment(*detail, text));
  RUN("expect " + text);
}

TEST_P(SendFailureScenario, APhotoThatFailsIsToldAndCanBeSentAgain) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail);
  RUN("wait 1");
  const fm::Date placesDate = ZPTManager::sharedManager().locationsUpdate();
  const std::size_t photosBefore = detail->photosArray().count();

  fail(kPhotoPath);
  sendPhoto();
  expectTold();
  EXPECT_FALSE(detail->isSendingPic());
  EXPECT_EQ(detail->photosArray().count(), photosBefore);
  EXPECT_EQ(ZPTManager::sharedManager().locationsUpdate(), placesDate) << "nothing was updated";

  recover(kPhotoPath);
  sendPhoto();
  EXPECT_EQ(detail->photosArray().count(), photosBefore + 1);
  EXPECT_FALSE(run("alert Ok").ok()) << "no alert for a photo the server took";
}

INSTANTIATE_TEST_SUITE_P(Failures, SendFailureScenario, ::testing::ValuesIn(kSendFailures),
                         [](const ::testing::TestParamInfo<SendFailure>& info) { return info.param.name; });

TEST_F(PlaceDetailScenario, AVisitorsCommentStaysInTheBox) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail);
  ZPTManager::sharedManager().setInfoUser(fm::Value());
  writeComment(*detail, "Apa limpede azi");
  sendComment();
  RUN("expect Cont necesar");
  RUN("alert Ok");
  EXPECT_EQ(detail->commentBoxText(), "Apa limpede azi");
  EXPECT_TRUE(formsSentTo(kCommentPath).empty());
}

TEST_F(PlaceDetailScenario, ASecondSendWhileTheCommentIsOutSendsItOnce) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail);
  detail->userWantsToAddComment("Stiuca la vobler");
  detail->userWantsToAddComment("Stiuca la vobler");
  RUN("wait 1");
  EXPECT_EQ(requestsTo(kCommentPath), 1);
  EXPECT_TRUE(hasComment(*detail, "Stiuca la vobler"));
}

// The places date moves with a places update that brought the places, and with nothing else: a
// comment's reply carries its one place, and a refused update carries none.
TEST_F(PlaceDetailScenario, OnlyAnUpdateThatBringsThePlacesMovesThePlacesDate) {
  bootSignedIn();
  auto detail = openFirstPlace();
  ASSERT_TRUE(detail);
  RUN("wait 1");
  const fm::Date placesDate = ZPTManager::sharedManager().locationsUpdate();
  stubReply(kUpdatePath, 401, R"({"valid":false,"errormessage":"Cheia API lipsește sau este greșită."})");
  writeComment(*detail, "Caras la mamaliga");
  sendComment();
  EXPECT_TRUE(hasComment(*detail, "Caras la mamaliga")) << "the comment's reply brought its place";
  EXPECT_EQ(detail->commentBoxText(), "");
  RUN("expect Eroare");
  RUN("alert Ok");
  EXPECT_EQ(ZPTManager::sharedManager().locationsUpdate(), placesDate);

  clearStub(kUpdatePath);
  const std::string asked = fm::calendar::format(placesDate, "yyyyMMdd");
  detail->isPerformingAction(true);
  RUN("wait 1");
  const auto forms = formsSentTo(kUpdatePath);
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(formField(forms.back(), "date"), asked) << "the update asks from the date before the refusal";
  EXPECT_GT(ZPTManager::sharedManager().locationsUpdate(), placesDate);
}

}  // namespace
}  // namespace tk::testing
