/*
 * Runs the place page. The header is filled from the place record, and the record is split into
 * photo, large-photo, video and comment lists that back a table of two or three sections. Each row
 * keeps one cached cell for the life of the screen, and a per-list redraw flag decides when a
 * cached cell is drawn again. Comments and photos go to the server through informations-manager
 * pairs. Every reply is imported into the place store on a serial queue, and then the lists are
 * recomputed and the table reloaded. isSendingComment_ and photosSending_ track requests that are
 * still waiting for an answer.
 */
#include "map/place_detail/location_detail_view_controller.h"

#include <algorithm>

#include "core/cache/ftw_cache.h"
#include "core/data/base64.h"
#include "core/drawer_buttons/menu_bar_buttons.h"
#include "core/images/image_effects.h"
#include "core/net/informations_manager.h"
#include "core/net/request_type.h"
#include "core/net/server_reply.h"
#include "core/state/codes.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/location_import.h"
#include "core/util/app_settings.h"
#include "core/util/hex_color.h"
#include "core/widgets/connection_alert.h"
#include "core/widgets/store_failure_alert.h"
#include "core/widgets/window_transition.h"
#include "map/gallery/slide_show_view_controller.h"
#include "map/gallery/youtube_movies_player_view_controller.h"
#include "map/place_cell/view_count.h"
#include "map/place_detail/location_info_text.h"
#include "platform/automation/registry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/log.h"
#include "platform/net/http_client.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/window.h"

namespace tk {

namespace {

using fm::ui::IndexPath;

// Title of the action sheet that userWantsToAddToLocation shows to pick a photo source.
constexpr const char* kSheetTitle = "Select source for profile photo:";
// Said when a comment or photo cannot name its sender, and when the phone has no camera.
constexpr const char* kNoMemberTitle = "Cont necesar";
constexpr const char* kNoMemberMessage = "Intrați în cont pentru a trimite comentarii și fotografii.";
constexpr const char* kNoCameraTitle = "Fără cameră";
constexpr const char* kNoCameraMessage = "Telefonul nu are cameră. Alegeți o fotografie din galerie.";

// How far above the header the header panel's coordinates start: the header's height is the
// text's bottom in the panel's coordinates less this.
constexpr double kHeaderPanelOffset = 200;
// A height bound large enough that only the width limits the text when the information text is
// measured.
constexpr double kMeasureHeight = 9999;
// Added to each comment's measured text height when the comment list row's height is summed.
constexpr double kCommentPadding = 30;
// A picked photo is scaled to fit within a square of this side before it is encoded and sent.
constexpr double kSentPhotoSide = 300;

// Rows of a section kind.
enum class Section { Photos, Videos, Comments };

// Section 0 is always photos. With videos, section 1 is videos and section 2 comments. Without
// videos, section 1 is comments. Any other number also falls to comments, so with withMovies
// false, section 1 gives Comments.
Section sectionKind(int section, bool withMovies) {
  if (section == 0) return Section::Photos;
  if (withMovies && section == 1) return Section::Videos;
  return Section::Comments;
}

fm::ui::Font arial(double size) { return fm::ui::Font::withName("Arial", size); }
// Uses the font name stored under settings key 0 when there is one, and Arial-BoldMT otherwise.
fm::ui::Font boldFont(double size) {
  return fm::ui::Font::withName(TKAppSettings::valueForSettingsKey(0).value_or("Arial-BoldMT"), size);
}

// The alert has no delegate and a single kAlertButton, so nothing reacts when it is dismissed.
void showAlert(const std::string& title, const std::string& message) {
  auto alert = std::make_shared<fm::ui::AlertView>(title, message, std::weak_ptr<fm::ui::AlertViewDelegate>(),
                                                   kAlertButton);
  alert->show();
}

}  // namespace

// The bar buttons are set up here rather than in the constructor because self() calls
// shared_from_this, which only works once a shared_ptr owns the screen.
std::shared_ptr<TKLocationDetailViewController> TKLocationDetailViewController::initWithNibName(
    const std::string& nibName, fm::Value info) {
  auto screen = std::make_shared<TKLocationDetailViewController>(nibName, std::move(info));
  screen->setupMenuBarButtonItems();
  // For scripts: the newest place page, what its table holds (null before it loads and once it
  // is gone).
  std::weak_ptr<TKLocationDetailViewController> weak = screen;
  // The closure captures a weak pointer, so the automation registry never keeps a closed page
  // alive.
  fm::automation::registerStateKey("placeDetail", [weak]() -> fm::Value {
    auto shown = weak.lock();
    // A screen that is gone, or whose view has not loaded yet, reports null instead of empty
    // lists.
    if (!shown || !shown->isViewLoaded()) return fm::Value::null();
    return fm::Value::dict({{"id", shown->info()["id"].intValue()},
                            {"name", shown->info()["name"].description()},
                            {"sections", static_cast<long long>(shown->numberOfSections_)},
                            {"photos", static_cast<long long>(shown->photosArray_.count())},
                            {"largePhotos", static_cast<long long>(shown->largePhotosArray_.count())},
                            {"videos", static_cast<long long>(shown->moviesArray_.count())},
                            {"comments", static_cast<long long>(shown->commentsArray_.count())},
                            {"commentBox", shown->commentBoxText()},
                            {"isFromMap", shown->isFromMap_}});
  });
  return screen;
}

// Declares the header layout before the view can load, so the outlets named in it are bound when
// the nib is built.
TKLocationDetailViewController::TKLocationDetailViewController(std::string nibName, fm::Value info)
    : ViewController(std::move(nibName)), info_(std::move(info)) {
  declareLocationDetailLayout();
  navigationItem().setTitleView(navigationBarLogoView());
  setTitle(fm::ui::localizedString("LocationsNavBarTitle"));
  tabBarItem()->setImage(fm::ui::Image::named("locatiiTabBarImage.png"));
}

// Valid only after initWithNibName or make_shared has handed the screen to a shared_ptr. Under
// C++17, calling it during construction throws bad_weak_ptr.
std::shared_ptr<TKLocationDetailViewController> TKLocationDetailViewController::self() {
  return std::static_pointer_cast<TKLocationDetailViewController>(shared_from_this());
}

// ---- bar buttons ------------------------------------------------------------------------------

void TKLocationDetailViewController::setupMenuBarButtonItems() {
  // The button closures hold weak pointers. The screen's navigation item owns the buttons, so a
  // strong capture would make a cycle that keeps the screen alive.
  std::weak_ptr<TKLocationDetailViewController> weak = self();
  auto back = std::make_shared<fm::ui::BarButtonItem>(fm::ui::Image::named("back-arrow"),
                                                      fm::ui::BarButtonItemStyle::Bordered, [weak](fm::ui::BarButtonItem&) {
                                                        if (auto s = weak.lock()) s->backButtonPressed();
                                                      });
  navigationItem().setLeftBarButtonItems({back});
  // When the page was opened from the right side menu, it shows no right menu button.
  if (ZPTManager::sharedManager().isFromRightSideMenu()) {
    navigationItem().setRightBarButtonItem(nullptr);
  } else {
    navigationItem().setRightBarButtonItem(rightMenuBarButtonItem([weak] {
      if (auto s = weak.lock()) s->rightSideMenuButtonPressed();
    }));
  }
}

// Builds a button that toggles the left drawer. setupMenuBarButtonItems does not use it.
fm::ui::BarButtonItemRef TKLocationDetailViewController::leftMenuBarButtonItem() {
  std::weak_ptr<TKLocationDetailViewController> weak = self();
  return tk::leftMenuBarButtonItem([weak] {
    if (auto s = weak.lock()) s->leftSideMenuButtonPressed();
  });
}

void TKLocationDetailViewController::backButtonPressed() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void TKLocationDetailViewController::leftSideMenuButtonPressed() {
  auto container = menuContainerViewController(*this);
  if (!container) return;
  std::weak_ptr<TKLocationDetailViewController> weak = self();
  // Once the drawer finishes toggling, the bar buttons are rebuilt, so the right button follows
  // isFromRightSideMenu as it stands at that moment.
  container->toggleLeft([weak] {
    if (auto s = weak.lock()) s->setupMenuBarButtonItems();
  });
}

void TKLocationDetailViewController::rightSideMenuButtonPressed() {
  auto container = menuContainerViewController(*this);
  if (!container) return;
  std::weak_ptr<TKLocationDetailViewController> weak = self();
  container->toggleRight([weak] {
    if (auto s = weak.lock()) s->setupMenuBarButtonItems();
  });
}

// ---- loading --------------------------------------------------------------------------------

void TKLocationDetailViewController::viewDidLoad() {
  // If no table outlet was bound, a table sized to the current view becomes the screen's view, so
  // the rest of viewDidLoad always has a table.
  if (!tableView_) {
    // Without the interface resource the screen still shows the place in a table of its own.
    tableView_ = std::make_shared<fm::ui::TableView>(view()->bounds());
    setView(tableView_);
  }
  auto screen = self();
  tableView_->setDataSource(screen);
  tableView_->setDelegate(screen);
  tableView_->setBackgroundColor(fm::Color::white());

  // Must run before the header is wrapped. populateInfo resizes headerView_ to end at the
  // information text, and the holder copies that size below.
  populateInfo();
  if (headerView_) {
    fm::ui::Rect frame = headerView_->frame();
    // The table sizes its header from the holder's frame. The holder starts at 0,0 with the
    // header's computed size, so the header's own origin does not matter.
    auto holder = std::make_shared<fm::ui::View>(fm::ui::Rect{0, 0, frame.width(), frame.height()});
    holder->addSubview(headerView_);
    tableView_->setTableHeaderView(holder);
  }
  // calculateRows fills photosArray_, so it must come before loadHeaderPhoto. Otherwise the photo
  // list is still empty and no header photo is ever fetched.
  calculateRows();
  loadHeaderPhoto();

  std::weak_ptr<TKLocationDetailViewController> weak = screen;
  // A tap anywhere on the page ends editing, which hides the comment box's keyboard.
  view()->addGestureRecognizer(std::make_shared<fm::ui::TapGestureRecognizer>([weak](fm::ui::TapGestureRecognizer&) {
    if (auto s = weak.lock()) s->dismissKeyboard();
  }));
}

void TKLocationDetailViewController::populateInfo() {
  // The composed information text has its HTML stripped before it is shown and measured.
  const std::string text = stringByStrippingHTML(composeLocationInfo(info_));
  if (locationKind_) {
    locationKind_->setText(text);
    fm::ui::Rect kindFrame = locationKind_->frame();
    // Measured at the label's width with word wrap, so the label grows to hold every line of the
    // text.
    const double measured = fm::ui::measureText(text, arial(12), {kindFrame.width(), kMeasureHeight},
                                                fm::ui::LineBreakMode::WordWrap, 0)
                                .height;
    locationKind_->setFrame({kindFrame.x(), kindFrame.y(), kindFrame.width(), measured});
    if (headerView_) {
      fm::ui::Rect header = headerView_->frame();
      // With the label at y 488 (200 + 288) and a measured height of 40, the header becomes 488 +
      // 40 - 200 = 328 points tall and ends at the bottom of the text.
      headerView_->setFrame({header.x(), header.y(), header.width(), kindFrame.y() + measured - kHeaderPanelOffset});
    }
  }
  if (locationName_) locationName_->setText(headerNameFor(info_));
  // viewCount clamps the record's count, so the header always shows a number from 0 to INT_MAX.
  if (locationViews_) locationViews_->setText(std::to_string(viewCount(info_)) + " vizualizări");
  // The pin image is looked up by the name stored as the record's "pin" text.
  if (locationType_) locationType_->setImage(fm::ui::Image::named(std::string(info_["pin"].text())));
  locationCoordinates_ = TKLocationCoordinate::fromRecord(info_);
}

// Fetches the first photo synchronously on a global queue. A failed request, a status outside
// 200–299 or data that does not decode as an image leaves the header unchanged. The image is set
// on the main queue, and only if the screen still exists.
void TKLocationDetailViewController::loadHeaderPhoto() {
  if (photosArray_.count() == 0) return;
  const std::string link(photosArray_.at(0).text());
  std::weak_ptr<TKLocationDetailViewController> weak = self();
  fm::dispatch::async(fm::dispatch::global(), [weak, link] {
    auto reply = fm::net::getBlocking(link);
    if (!reply.ok() || reply->status < 200 || reply->status >= 300) return;
    fm::ui::ImageRef image = fm::ui::Image::fromData(fm::Bytes(reply->body.begin(), reply->body.end()));
    if (!image) return;
    fm::dispatch::async(fm::dispatch::main(), [weak, image] {
      auto s = weak.lock();
      if (s && s->locationImage_) s->locationImage_->setImage(image);
    });
  });
}

// Replaces all four lists from the record and raises every redraw flag, so the cached cells are
// redrawn the next time the table asks for them. There are three sections when at least one video
// exists, and two otherwise.
void TKLocationDetailViewController::calculateRows() {
  PlaceMediaLists lists = placeMediaListsFrom(info_);
  photosArray_ = lists.photos;
  largePhotosArray_ = lists.largePhotos;
  moviesArray_ = lists.movies;
  commentsArray_ = lists.comments;
  isTimeToRedrawPics_ = isTimeToRedrawMovies_ = isTimeToRedrawComments_ = true;
  isWithMovies_ = moviesArray_.count() > 0;
  numberOfSections_ = isWithMovies_ ? 3 : 2;
}

void TKLocationDetailViewController::dismissKeyboard() {
  if (tableView_) tableView_->endEditing(true);
}

// ---- appearing and leaving --------------------------------------------------------------------

void TKLocationDetailViewController::viewWillAppear(bool) {
  // The table starts below the bar, as on the other place screens.
  if (fm::ui::systemVersion() >= 7.0) {
    // Makes the bar opaque on system 7 and later, so the table starts below it.
    if (auto navigation = navigationController()) navigation->navigationBar().setTranslucent(false);
  }
  // A page opened from the right menu shows its navigation bar. Otherwise the tab bar is shown
  // again.
  if (ZPTManager::sharedManager().isFromRightSideMenu()) {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
  } else if (auto tabs = tabBarController()) {
    tabs->tabBar().setHidden(false);
  }
}

// The cache is reset each time the page starts to leave the screen, whatever it leaves for.
void TKLocationDetailViewController::viewWillDisappear(bool) { FTWCache::resetCache(); }

void TKLocationDetailViewController::viewDidDisappear(bool) {
  ZPTManager& manager = ZPTManager::sharedManager();
  // Acts only when the page came from the right menu and seeLocationOnMap set isLeavingAccount_.
  // Opening a photo or video clears that flag, so those paths keep the bar and the right-menu
  // state.
  if (!manager.isFromRightSideMenu() || !isLeavingAccount_) return;
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  manager.setIsFromRightSideMenu(false);
}

// ---- the table ------------------------------------------------------------------------------

int TKLocationDetailViewController::numberOfRows(fm::ui::TableView&, int section) {
  // Photos have a strip and an add-photo row, comments have a list and a box, and videos have only
  // a strip.
  return sectionKind(section, isWithMovies_) == Section::Videos ? 1 : 2;
}

std::optional<double> TKLocationDetailViewController::heightForRow(fm::ui::TableView&, IndexPath indexPath) {
  // Every strip row shares one height. The comment box has a fixed height.
  if (sectionKind(indexPath.section, isWithMovies_) != Section::Comments) return kStripRowHeight;
  if (indexPath.row == 1) return kCommentBoxHeight;
  double height = 0;
  for (std::size_t i = 0; i < commentsArray_.count(); ++i)
    height += TKLocationsCell::heightForText(std::string(commentsArray_.at(i)["comment"].text())) + kCommentPadding;
  return height;
}

// Rows are never dequeued. Each row has one cached TKLocationsCell that lives as long as the
// screen, and cellForRow returns the same object every time.
fm::ui::TableViewCellRef TKLocationDetailViewController::cellForRow(fm::ui::TableView&, IndexPath indexPath) {
  std::shared_ptr<TKLocationsCell> cell;
  switch (sectionKind(indexPath.section, isWithMovies_)) {
    case Section::Photos:
      if (indexPath.row == 0) {
        // A strip made while the place had no photo holds only its invitation; the place's first
        // photo needs a strip, so that cell is made again once.
        if (!picsSlideShowCache_ || (!picsSlideShowCache_->scrollView() && photosArray_.count() > 0))
          picsSlideShowCache_ =
              TKLocationsCell::initWithStyle(fm::ui::CellStyle::Default, MediaCellType::PhotoStrip, photosArray_);
        // The strip is redrawn only after calculateRows has raised the flag, not on every scroll
        // that shows the row again.
        if (isTimeToRedrawPics_) {
          picsSlideShowCache_->drawSlideShowFor(MediaKind::Photo, photosArray_);
          isTimeToRedrawPics_ = false;
        }
        cell = picsSlideShowCache_;
      } else {
        if (!addPhotosBtnCache_) {
          addPhotosBtnCache_ =
              TKLocationsCell::initWithStyle(fm::ui::CellStyle::Default, MediaCellType::AddPhotoRow, photosArray_);
          // The add-photo button is built once, when the cell is created. The cached cell keeps it
          // after that.
          addPhotosBtnCache_->addButtonForType(CellButtonKind::AddPhoto);
        }
        cell = addPhotosBtnCache_;
      }
      break;
    case Section::Videos:
      if (!moviesSlideShowCache_)
        moviesSlideShowCache_ =
            TKLocationsCell::initWithStyle(fm::ui::CellStyle::Default, MediaCellType::VideoStrip, moviesArray_);
      if (isTimeToRedrawMovies_) {
        moviesSlideShowCache_->drawSlideShowFor(MediaKind::Video, moviesArray_);
        isTimeToRedrawMovies_ = false;
      }
      cell = moviesSlideShowCache_;
      break;
    case Section::Comments:
      if (indexPath.row == 0) {
        if (!commentsCache_)
          commentsCache_ =
              TKLocationsCell::initWithStyle(fm::ui::CellStyle::Default, MediaCellType::CommentsOrBox, commentsArray_);
        if (isTimeToRedrawComments_) {
          commentsCache_->addCommentsFrom(commentsArray_);
          isTimeToRedrawComments_ = false;
        }
        cell = commentsCache_;
      } else {
        if (!addCommentsBtnCache_) {
          addCommentsBtnCache_ =
              TKLocationsCell::initWithStyle(fm::ui::CellStyle::Default, MediaCellType::CommentsOrBox, commentsArray_);
          addCommentsBtnCache_->addButtonForType(CellButtonKind::CommentBox);
          // With the screen as the box's delegate, textViewDidBeginEditing and
          // textViewDidEndEditing move the table around the keyboard.
          if (const auto& box = addCommentsBtnCache_->commentsView()) box->setDelegate(self());
        }
        cell = addCommentsBtnCache_;
      }
      break;
  }
  // These settings are applied on every call. The white background, no selection, the screen as
  // media delegate and clipping therefore hold for each cached cell, however it was first made.
  cell->changeZaCellToHaveBgFor(0);
  cell->setSelectionStyle(fm::ui::CellSelectionStyle::None);
  cell->setMediaCellDelegate(self());
  cell->setClipsToBounds(true);
  return cell;
}

fm::ui::ViewRef TKLocationDetailViewController::viewForHeader(fm::ui::TableView&, int section) {
  // A new header view is built each time the table asks. Only its label text depends on the
  // section kind.
  auto header = std::make_shared<fm::ui::View>(fm::ui::Rect{0, 0, 320, kSectionHeaderHeight});
  header->setBackgroundColor(colorWithHexString("f0f0f0"));
  auto label = std::make_shared<fm::ui::Label>(fm::ui::Rect{20, 0, 200, 50});
  label->setBackgroundColor(fm::Color::clear());
  label->setFont(boldFont(14));
  label->setTextColor(colorWithHexString("0c4655"));
  switch (sectionKind(section, isWithMovies_)) {
    case Section::Photos: label->setText("Galerie fotografii"); break;
    case Section::Videos: label->setText("Galerie video"); break;
    case Section::Comments: label->setText("Comentarii"); break;
  }
  header->addSubview(label);
  return header;
}

// ---- the comment box and the keyboard ----------------------------------------------------------

void TKLocationDetailViewController::textViewDidBeginEditing(fm::ui::TextView&) {
  fm::ui::Window* window = tableView_ ? tableView_->window() : nullptr;
  if (!window) return;
  // The comment box has neither an input view nor an accessory: the keys alone rise.
  const double keyboardTop = window->bounds().height() - fm::ui::KeyboardView::kHeight;
  const double covered = std::max(0.0, tableView_->frameInWindow().maxY() - keyboardTop);
  fm::ui::EdgeInsets inset = tableView_->contentInset();
  inset.bottom = covered;
  tableView_->setContentInset(inset);
  // The comment box is row 1 of the last section, which is always the comments section.
  const fm::ui::Rect box = tableView_->rectForRow({numberOfSections_ - 1, 1});
  const double visibleBottom = tableView_->contentOffset().y + tableView_->bounds().height() - covered;
  // Scrolls only when the box's bottom lies below the uncovered part of the table. It then scrolls
  // just far enough for the box's bottom to meet the keyboard's top.
  if (box.maxY() > visibleBottom)
    tableView_->setContentOffset({0, box.maxY() - (tableView_->bounds().height() - covered)}, false);
}

void TKLocationDetailViewController::textViewDidEndEditing(fm::ui::TextView&) {
  if (!tableView_) return;
  fm::ui::EdgeInsets inset = tableView_->contentInset();
  inset.bottom = 0;
  tableView_->setContentInset(inset);
  const fm::ui::Point offset = tableView_->contentOffset();
  // Once the bottom inset is gone, an offset past the new maximum is pulled back, so the table
  // does not stay scrolled beyond its content.
  tableView_->setContentOffset({offset.x, std::min(offset.y, tableView_->maxContentOffset().y)}, false);
}

// ---- photos and videos ------------------------------------------------------------------------

void TKLocationDetailViewController::userDidTouchDownMediaCellOfType(int kind, int index) {
  auto navigation = navigationController();
  if (!navigation) return;
  if (kind == MediaKind::Photo) {
    // Opening the gallery is not leaving for the map, so viewDidDisappear must keep the navigation
    // bar and the right-menu state.
    isLeavingAccount_ = false;
    // The gallery shows the large photos, and the strip's index chooses the first photo shown.
    auto gallery = TKSlideShowViewController::initWithInfo(largePhotosArray_);
    gallery->populateScrollViewWithinfo();
    gallery->scrollToPhotoIndex(index);
    navigation->pushViewController(gallery, true);
  } else if (kind == MediaKind::Video) {
    isLeavingAccount_ = false;
    auto player = TKYoutubeMoviesPlayerViewController::initWithYoutubeUrl(
        std::string(moviesArray_.at(static_cast<std::size_t>(index)).text()));
    navigation->pushViewController(player, true);
  }
}

// The header photo button opens the gallery at its first photo, as a tap on the strip's first
// thumbnail would.
void TKLocationDetailViewController::loadSlideShow() { userDidTouchDownMediaCellOfType(MediaKind::Photo, 0); }

// ---- sending --------------------------------------------------------------------------------

std::shared_ptr<fm::ui::TextView> TKLocationDetailViewController::commentBox() const {
  // Null until the comment box row has been built by cellForRow.
  return addCommentsBtnCache_ ? addCommentsBtnCache_->commentsView() : nullptr;
}

std::string TKLocationDetailViewController::commentBoxText() const {
  auto box = commentBox();
  return box ? box->text() : std::string();
}

// Reads the signed-in member from the shared manager. If there is no id, it shows the sign-in
// alert and returns nothing, so the caller sends nothing.
std::optional<fm::Value> TKLocationDetailViewController::memberIdForSending() {
  fm::Value member = ZPTManager::sharedManager().infoUser();
  // The record is a list whose last element is the member; its "id" is the member's id.
  fm::Value id = member.isList() ? member.last()["id"] : member["id"];
  if (id.isNothing()) {
    showAlert(kNoMemberTitle, kNoMemberMessage);
    return std::nullopt;
  }
  return id;
}

std::shared_ptr<TKInformationsManagerDelegate> TKLocationDetailViewController::routeFor(int requestType) {
  // Like a request's pair, the route keeps the screen alive until its answer has been delivered.
  auto screen = self();
  // Both closures hold a strong pointer, so the screen lives until the reply or error for this
  // request type has been delivered.
  return std::make_shared<ReplyRoute>(
      [screen, requestType](const ServerReply& reply) { screen->didReceiveInfoFromServer(reply, requestType); },
      [screen, requestType](const fm::Error& error) { screen->fetchingLocationsFailedWithError(error, requestType); });
}

void TKLocationDetailViewController::sendToServer(int requestType, fm::Value values) {
  // The values are attached to the pair's communicator before customRequest starts the request.
  auto pair = TKInformationsManager::pairFor(routeFor(requestType));
  pair.communicator->setUserInfo(std::move(values));
  pair.manager->customRequest(requestType);
}

void TKLocationDetailViewController::userWantsToAddComment(const std::string& comment) {
  // One comment at a time: its text stays in the box until the answer comes, and a second tap
  // meanwhile would send it twice.
  if (isSendingComment_) return;
  auto member = memberIdForSending();
  if (!member) return;
  // Cleared again only by the Comment branch of didReceiveInfoFromServer or of
  // fetchingLocationsFailedWithError.
  isSendingComment_ = true;
  // Remembered so that the accepted reply empties the box only if it still holds this same text.
  commentSent_ = comment;
  sendToServer(RequestType::Comment,
               fm::Value::dict({{"locationID", info_["id"]}, {"userID", *member}, {"comment", comment}}));
}

void TKLocationDetailViewController::userWantsToAddToLocation() {
  // Kept in photoSheet_ so the sheet lives until a button is chosen, at which point
  // actionSheetClickedButton releases it.
  photoSheet_ = std::make_shared<fm::ui::ActionSheet>(
      kSheetTitle, std::weak_ptr<fm::ui::ActionSheetDelegate>(self()), "Cancel", "",
      std::vector<std::string>{"Take a new photo", "Load photo from Camera Roll"});
  photoSheet_->showInView(fm::ui::Application::shared().keyWindow().get());
}

void TKLocationDetailViewController::actionSheetClickedButton(fm::ui::ActionSheet&, int buttonIndex) {
  photoSheet_.reset();
  // Cancel matches neither index, so it only releases the sheet.
  if (buttonIndex == kTakePhotoIndex) {
    if (!fm::media::ImagePickerController::isSourceTypeAvailable(fm::media::SourceType::Camera)) {
      showAlert(kNoCameraTitle, kNoCameraMessage);
      return;
    }
    presentPicker(fm::media::SourceType::Camera);
  } else if (buttonIndex == kLibraryIndex) {
    presentPicker(fm::media::SourceType::PhotoLibrary);
  }
}

void TKLocationDetailViewController::presentPicker(fm::media::SourceType source) {
  auto picker = std::make_shared<fm::media::ImagePickerController>();
  picker->setSourceType(source);
  picker->setDelegate(self());
  present(picker, true);
}

void TKLocationDetailViewController::imagePickerDidCancel(fm::media::ImagePickerController& picker) {
  picker.dismiss(true);
}

void TKLocationDetailViewController::imagePickerDidFinishPicking(fm::media::ImagePickerController& picker,
                                                                 const fm::media::PickedMedia& media) {
  fm::ui::ImageRef image = media.originalImage;
  std::weak_ptr<TKLocationDetailViewController> weak = self();
  // Scaling and PNG encoding run on the image queue. If scaling gives nothing, the original image
  // is encoded instead. Base64 sending happens back on the main queue, and only if the screen
  // still exists.
  fm::dispatch::async(fm::dispatch::serial(kImageQueueLabel), [weak, image] {
    if (!image) return;
    fm::ui::ImageRef scaled = scaleToMaxSize(*image, {kSentPhotoSide, kSentPhotoSide});
    fm::Result<fm::Bytes> png = scaled ? scaled->pngData() : image->pngData();
    if (!png.ok()) {
      fm::log::line("The picked photo could not be encoded; nothing is sent");
      return;
    }
    std::string encoded = base64(*png);
    fm::dispatch::async(fm::dispatch::main(), [weak, encoded = std::move(encoded)] {
      if (auto s = weak.lock()) s->sendPhoto(encoded);
    });
  });
  // The picker closes at once, without waiting for the encoding.
  picker.dismiss(true);
}

// The member check happens only after encoding, so a signed-out member sees the alert after
// picking a photo. The file name sent is always "test.png".
void TKLocationDetailViewController::sendPhoto(const std::string& base64Png) {
  auto member = memberIdForSending();
  if (!member) return;
  // Counts the photos still waiting for a reply. Each reply or failure lowers it, never below 0.
  ++photosSending_;
  sendToServer(RequestType::Photo, fm::Value::dict({{"locationID", info_["id"]},
                                                    {"userID", *member},
                                                    {"image", base64Png},
                                                    {"imagename", "test.png"}}));
}

// ---- replies --------------------------------------------------------------------------------

void TKLocationDetailViewController::updateLocations() {
  // The places update uses the PlacesUpdate route, so its reply reaches applyPlaces with that
  // request type.
  auto pair = TKInformationsManager::pairFor(routeFor(RequestType::PlacesUpdate));
  pair.manager->updateLocations();
}

// Only the start of an action asks for a places update. The end of one does nothing.
void TKLocationDetailViewController::isPerformingAction(bool performing) {
  if (performing) updateLocations();
}

void TKLocationDetailViewController::didReceiveInfoFromServer(const ServerReply& reply, int requestType) {
  // Judged by replyIsValid. Every branch below depends on it.
  const bool accepted = replyIsValid(reply);
  if (requestType == RequestType::Comment) {
    isSendingComment_ = false;
    if (accepted) {
      // Emptied only now that the server has the comment, and only if the member has not gone
      // on writing meanwhile.
      auto box = commentBox();
      if (box && box->text() == commentSent_) box->setText("");
      updateLocations();
    } else {
      showRefusal(reply);
    }
  } else if (requestType == RequestType::Photo) {
    if (photosSending_ > 0) --photosSending_;
    if (accepted) {
      updateLocations();
    } else {
      showRefusal(reply);
    }
  } else if (!accepted) {
    showAlert(kRefusalAlertTitle, kRefusalAlertMessage);
  }
  // Runs for every reply, accepted or refused, so any places a reply carries are imported.
  applyPlaces(reply, requestType);
}

void TKLocationDetailViewController::fetchingLocationsFailedWithError(const fm::Error& error, int requestType) {
  // Only comment and photo failures release their pending state and alert the member. Other
  // failures are just logged.
  fm::log::line("error " + error.description());
  if (requestType == RequestType::Comment) {
    isSendingComment_ = false;
    showAlert(kConnectionLostAlertTitle, kConnectionAlertMessage);
  } else if (requestType == RequestType::Photo) {
    if (photosSending_ > 0) --photosSending_;
    showAlert(kConnectionLostAlertTitle, kConnectionAlertMessage);
  }
  // A places update that failed changes nothing: the next one asks from the same date.
}

void TKLocationDetailViewController::showRefusal(const ServerReply& reply) {
  // refusalMessage takes the message from the reply, falling back to the generic refusal text.
  showAlert(kRefusalAlertTitle, refusalMessage(reply, kRefusalAlertMessage));
}

void TKLocationDetailViewController::applyPlaces(const ServerReply& reply, int requestType) {
  // The places date moves only with a places update that brought the list: a comment's or a
  // photo's reply carries its one place, and the places changed since the date are still to come.
  const bool movesDate = requestType == RequestType::PlacesUpdate && reply["locations"].isList();
  auto screen = self();
  // The import runs on the import queue with a strong hold on the screen. Its status is carried
  // back to the main queue.
  fm::dispatch::async(fm::dispatch::serial(kImportQueueLabel), [screen, reply, movesDate] {
    fm::Status stored = fm::Ok{};
    updateLocationsFromReply(reply, &stored);
    fm::dispatch::async(fm::dispatch::main(), [screen, movesDate, stored] {
      // Places that could not be stored are asked for again by the next update.
      if (!stored.ok()) {
        // The alert's text depends on whether storage was full. The update date stays put, so
        // those places are asked for again.
        showStoreFailure(isStorageFull(stored.error()));
      } else if (movesDate) {
        ZPTManager::sharedManager().changeUpdateDateFor(UpdateKind::Places, fm::Date::now());
      }
      // Rows are recomputed and the table reloaded even after a failed import, so the page matches
      // whatever the record now holds.
      screen->calculateRows();
      if (screen->tableView_) screen->tableView_->reloadData();
    });
  });
}

// ---- see on map -----------------------------------------------------------------------------

void TKLocationDetailViewController::rootTabBarSelectMap() {
  // Takes the tab controller at the centre of the main drawer when there is one, and otherwise the
  // page's own tab controller. Index 0 is the map tab.
  auto root = std::static_pointer_cast<fm::drawer::DrawerContainer>(ZPTManager::sharedManager().mainTabMenu());
  auto tabs = root ? std::dynamic_pointer_cast<fm::ui::TabBarController>(root->centre()) : nullptr;
  if (!tabs) tabs = tabBarController();
  if (tabs) tabs->setSelectedIndex(0);
}

void TKLocationDetailViewController::seeLocationOnMap() {
  ZPTManager& manager = ZPTManager::sharedManager();
  manager.setIsForSeeOnMapPin(true);
  manager.setDetailPinForMapID(info_["id"]);
  // Holds the screen while popping or dismissing removes it from the navigation stack, so the rest
  // of the method still runs on a live object.
  auto keep = self();
  auto navigation = navigationController();

  // Coming from the map, it only pops back. The map reads the pin flags set above.
  if (isFromMap_) {
    manager.setIsTimeToCloseRightMenuViewController(false);
    if (navigation) navigation->popViewController(true);
    return;
  }

  // Replaces the last zoom target with this place's coordinates.
  SharedList& targets = TKLocationsMutableArray::coordinateToZoomTo();
  targets.removeLast();
  targets.append(locationCoordinates_.toValue());
  // Makes viewDidDisappear hide the navigation bar and clear the right-menu flag once the page is
  // gone.
  isLeavingAccount_ = true;

  // From the right menu: hide the bar, switch to the map tab, play a push-from-left transition on
  // the window, then dismiss the navigation stack without its own animation.
  if (manager.isFromRightSideMenu()) {
    manager.setIsTimeToCloseRightMenuViewController(true);
    if (navigation) navigation->setNavigationBarHidden(true);
    rootTabBarSelectMap();
    addWindowPushTransition(*this, fm::ui::TransitionSubtype::FromLeft);
    if (navigation) navigation->dismiss(false);
    return;
  }

  if (navigation) navigation->popViewController(true);
  rootTabBarSelectMap();
}

}  // namespace tk
