/*
 * Drives the member page: viewDidLoad reads the member record into lists and counters, fills the
 * header's medals, texts and picture, then starts a background search that turns the record's
 * place ids into place records for the table. The table's sections come from sections(), which is
 * recomputed from the photo, video and place counts on each data-source call, while
 * numberOfSections answers the cached numberOfSections_. Photo and video strips are single cells
 * kept between calls and dropped when the page disappears. isNotLeavingAccount_ marks pushes to
 * places, galleries and videos, so that leaving the page to one of them does not close the account
 * area that ZPTManager tracks.
 */
#include "members/friend_detail/friend_detail_view_controller.h"

#include "core/cache/ftw_cache.h"
#include "core/drawer_buttons/menu_bar_buttons.h"
#include "core/images/web_image_operations.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/unarchive/unarchiver.h"
#include "core/util/app_settings.h"
#include "core/util/hex_color.h"
#include "map/gallery/slide_show_view_controller.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "members/account_area/account_area.h"
#include "platform/automation/registry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"

namespace tk {

namespace {

constexpr int kBoldFontKey = 0;
constexpr int kOddRowBackground = 1;   // "f0f0f0"
constexpr int kEvenRowBackground = 0;  // white
constexpr int kStripBackground = 0;

// A missing value reads as an empty string, so callers never receive the description of an absent
// value.
std::string textOf(const fm::Value& v) { return v.isNothing() ? std::string() : v.description(); }

// What `state` shows of the member page last made: its member, counters and sections.
fm::Value pageState(const TKFriendDetailViewController& page) {
  // Section titles are recorded, rather than the enum values, so a state check reads the same
  // words the headers show.
  fm::Value sections = fm::Value::newList();
  for (MemberSection s : page.sections()) sections.append(std::string(memberSectionTitle(s)));
  fm::Value medals = fm::Value::newList();
  for (std::size_t i = 0; i < page.medalsArray().count(); ++i) medals.append(page.medalsArray().at(i));
  return fm::Value::dict({{"name", page.name() ? page.name()->text() : std::string()},
                          {"photos", page.numberOfPhotos()},
                          {"comments", page.numberOfComments()},
                          {"places", static_cast<long long>(page.locationsArray().count())},
                          {"placeRows", static_cast<long long>(page.locationsArrayInfo().size())},
                          {"videos", page.numberOfVideos()},
                          {"medals", medals},
                          {"sections", sections},
                          {"playing", page.moviePlayer() != nullptr &&
                                          page.moviePlayer()->playbackState() == fm::media::PlaybackState::Playing}});
}

}  // namespace

// Construction goes through make_shared because self() relies on shared_from_this. For that reason
// the bar buttons, which capture a weak self, are set up here and not in the constructor.
std::shared_ptr<TKFriendDetailViewController> TKFriendDetailViewController::initWithNibName(
    const std::string& nibName, fm::Value info) {
  auto page = std::make_shared<TKFriendDetailViewController>(nibName, std::move(info));
  page->setupMenuBarButtonItems();
  std::weak_ptr<TKFriendDetailViewController> weak = page;
  // The callback holds the page weakly. It answers null once the page is gone or before its view
  // has loaded, so it never keeps a closed page alive.
  fm::automation::registerStateKey("memberPage", [weak]() -> fm::Value {
    auto shown = weak.lock();
    if (!shown || !shown->isViewLoaded()) return fm::Value::null();
    return pageState(*shown);
  });
  return page;
}

TKFriendDetailViewController::TKFriendDetailViewController(std::string nibName, fm::Value info)
    : ViewController(std::move(nibName)), infoDictionary_(std::move(info)) {
  // Declaring the layout before the view loads lets its outlets connect to this page when the nib
  // is built.
  declareFriendDetailLayout();
  navigationItem().setTitleView(navigationBarLogoView());
  setTitle(fm::ui::localizedString("FriendsNavBarTitle"));
  tabBarItem()->setImage(fm::ui::Image::named("prieteniTabBarImage.png"));
}

TKFriendDetailViewController::~TKFriendDetailViewController() {
  fm::ui::NotificationCenter::defaultCenter().removeObserver(observerKey());
}

std::shared_ptr<TKFriendDetailViewController> TKFriendDetailViewController::self() {
  return std::static_pointer_cast<TKFriendDetailViewController>(shared_from_this());
}

void TKFriendDetailViewController::viewDidLoad() {
  // Below system version 7 the bar keeps its default look. From 7 on, an opaque bar keeps the
  // table from starting under it.
  if (fm::ui::systemVersion() >= 7.0) {
    if (auto navigation = navigationController()) navigation->navigationBar().setTranslucent(false);
  }
  // The order matters here. The lists and counts must be read before medals and texts are shown.
  // numberOfLocations_ is first set to the number of place ids so the counter and the first
  // section count have a value before the search ends.
  fillFromRecord();
  showMedals();
  numberOfLocations_ = static_cast<long long>(locationsArray_.count());
  showTexts();
  loadPicture();
  searchPlaces();
  recountSections();

  if (!tableView_) {
    // A page built without its layout still lists what it has.
    tableView_ = std::make_shared<fm::ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(fm::ui::autoresizing::FlexibleWidth | fm::ui::autoresizing::FlexibleHeight);
    view()->addSubview(tableView_);
  }
  // The table keeps this page as its data source and delegate. Its cells are registered under
  // kCellIdentifier, so the place rows in cellForRow can be dequeued.
  auto me = self();
  tableView_->setDataSource(me);
  tableView_->setDelegate(me);
  tableView_->registerCellClass<TKLocationsCell>(kCellIdentifier);
  // The header is attached before the first reload so it shows along with the first rows.
  tableView_->setTableHeaderView(headerView_);
  tableView_->reloadData();
}

void TKFriendDetailViewController::fillFromRecord() {
  const fm::Value& r = infoDictionary_;
  // Each list is read from the record's own key. The photo and video counts follow the list sizes,
  // while the comment count is taken as a number straight from the record.
  locationsArray_ = listFromRecordValue(r["locatii"]);
  photosArray_ = listFromRecordValue(r["images"]);
  largePhotosArray_ = listFromRecordValue(r["largeimages"]);
  moviesArray_ = listFromRecordValue(r["movies"]);
  medalsArray_ = listFromRecordValue(r["medalii"]);
  numberOfPhotos_ = static_cast<long long>(photosArray_.count());
  numberOfVideos_ = static_cast<long long>(moviesArray_.count());
  numberOfComments_ = r["numberofcomments"].intValue();
}

void TKFriendDetailViewController::showMedals() {
  // Without a medal holder from the layout, no medals are shown.
  if (!medalsHolderView_) return;
  for (std::size_t i = 0; i < medalsArray_.count(); ++i) {
    // A medal beyond the holder's last image view is not shown.
    auto slot = std::dynamic_pointer_cast<fm::ui::ImageView>(
        medalsHolderView_->viewWithTag(kFirstMedalTag + static_cast<int>(i)));
    if (!slot) continue;
    // A name the bundle has no image for shows nothing.
    slot->setImage(fm::ui::Image::named(textOf(medalsArray_.at(i))));
  }
}

void TKFriendDetailViewController::showTexts() {
  if (name_) name_->setText(textOf(infoDictionary_["nume"]));
  if (registrationDate_) registrationDate_->setText(memberSinceText(infoDictionary_["data_inregistrare"]));
  struct Counter {
    long long count;
    const std::shared_ptr<fm::ui::Label>& number;
    const std::shared_ptr<fm::ui::Label>& after;
    const char* singular;
  };
  // The Counter entries refer to the page's own label members, so a label the layout did not
  // connect stays null and is skipped. For example, 1 photo shows "1" with kPhotosSingular, while
  // 0 or 2 photos show the number with the layout's plural text.
  for (const Counter& c : {Counter{numberOfPhotos_, photosAdded_, numberOfPicsText_, kPhotosSingular},
                           Counter{numberOfComments_, commentsAdded_, numberOfCommentsText_, kCommentsSingular},
                           Counter{numberOfLocations_, locationsAdded_, numberOfLocationsText_, kPlacesSingular}}) {
    if (c.number) c.number->setText(std::to_string(c.count));
    if (c.count == 1 && c.after) c.after->setText(c.singular);
  }
}

void TKFriendDetailViewController::loadPicture() {
  fm::Value picture = infoDictionary_["profile_image"];
  // Without a holder, or when the record's value does not pass isProfilePictureAddress, no
  // download starts and the placeholder frame shows alone.
  if (!imageViewHolder_ || !isProfilePictureAddress(picture)) return;
  imageViewHolder_->setClipsToBounds(true);
  // The download callback holds the image view weakly, so a late answer for a closed page changes
  // nothing. A failed download leaves the holder with no image.
  std::weak_ptr<fm::ui::ImageView> holder = imageViewHolder_;
  KWWebImageOperations::downloadImageWithURL(picture.description(), [holder](bool success, fm::ui::ImageRef image) {
    if (auto shown = holder.lock()) shown->setImage(success ? image : nullptr);
  });
}

void TKFriendDetailViewController::searchPlaces() {
  // Old matches are cleared and the search is marked running before it starts. Until placesFound
  // runs, the Places section has no rows.
  locationsArrayInfo_.clear();
  placesSearchEnded_ = false;
  std::weak_ptr<TKFriendDetailViewController> weak = self();
  // The ids are copied into the task so the background work never reads the page's members.
  fm::Value ids = locationsArray_;
  fm::dispatch::global(fm::dispatch::Priority::Default)->async([weak, ids] {
    // Matching runs on a global queue against a snapshot of the shared place list. The result is
    // then sent to the main queue, where the table and the counters are changed.
    std::vector<fm::Value> matches = placesWithIds(TKLocationsMutableArray::locationsArray().snapshot(), ids);
    fm::dispatch::async(fm::dispatch::main(), [weak, matches = std::move(matches)]() mutable {
      // A page closed before the search ended has no table to fill.
      if (auto page = weak.lock()) page->placesFound(std::move(matches));
    });
  });
}

void TKFriendDetailViewController::placesFound(std::vector<fm::Value> matches) {
  placesSearchEnded_ = true;
  // With matches, the place count becomes the number of places found. Only section 0 is reloaded,
  // and the section count from viewDidLoad is kept.
  if (!matches.empty()) {
    locationsArrayInfo_ = std::move(matches);
    numberOfLocations_ = static_cast<long long>(locationsArrayInfo_.size());
    if (tableView_) tableView_->reloadSections({0}, fm::ui::RowAnimation::Automatic);
    return;
  }
  // With no matches the place count drops to 0. The sections are counted again and the whole table
  // reloaded, because the place count is an input to memberPageSections.
  locationsArrayInfo_.clear();
  numberOfLocations_ = 0;
  recountSections();
  if (tableView_) tableView_->reloadData();
}

void TKFriendDetailViewController::recountSections() {
  numberOfSections_ = static_cast<int>(sections().size());
}

std::vector<MemberSection> TKFriendDetailViewController::sections() const {
  return memberPageSections(numberOfLocations_, numberOfPhotos_, numberOfVideos_);
}

void TKFriendDetailViewController::viewWillAppear(bool) {
  // In the account area the navigation bar is made opaque again. isNotLeavingAccount_ is cleared
  // because any page this one pushed has now been closed. Outside the account area the tab bar is
  // shown.
  if (ZPTManager::sharedManager().isFromRightSideMenu()) {
    isNotLeavingAccount_ = false;
    showOpaqueNavigationBar(*this);
  } else if (auto tabs = tabBarController()) {
    tabs->tabBar().setHidden(false);
  }
  // Back from a place: its row no longer shows chosen.
  if (tableView_) {
    if (auto chosen = tableView_->indexPathForSelectedRow()) tableView_->deselectRow(*chosen, false);
  }
  // The strips were released in viewWillDisappear. After the reload, stripCell builds them again.
  if (stripsDropped_) {
    // The strips went with the page; their rows are built and their thumbnails fetched anew.
    stripsDropped_ = false;
    if (tableView_) tableView_->reloadData();
  }
}

void TKFriendDetailViewController::viewWillDisappear(bool) {
  // Every disappearance, including pushing a place, gallery or video, releases the shared cache
  // and both strip cells. The mark set next lets viewWillAppear rebuild the strips.
  FTWCache::resetCache();
  picsSlideShowCache_.reset();
  moviesSlideShowCache_.reset();
  stripsDropped_ = true;
  ZPTManager& state = ZPTManager::sharedManager();
  // The account area is closed only when the page is truly left. A push from openPlace, showPhoto
  // or playVideo sets isNotLeavingAccount_ first, so the bar and ZPTManager's flag stay as they
  // are.
  if (state.isFromRightSideMenu() && !isNotLeavingAccount_) {
    hideNavigationBar(*this);
    state.setIsFromRightSideMenu(false);
  }
}

int TKFriendDetailViewController::numberOfRows(fm::ui::TableView&, int section) {
  auto kinds = sections();
  // An index outside the current sections has no rows. The Places section has one row per matched
  // place, and every other section is a single strip row.
  if (section < 0 || section >= static_cast<int>(kinds.size())) return 0;
  if (kinds[static_cast<std::size_t>(section)] == MemberSection::Places)
    return static_cast<int>(locationsArrayInfo_.size());
  return 1;
}

fm::ui::TableViewCellRef TKFriendDetailViewController::cellForRow(fm::ui::TableView& table,
                                                                  fm::ui::IndexPath indexPath) {
  auto kinds = sections();
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(kinds.size())) return nullptr;
  const MemberSection kind = kinds[static_cast<std::size_t>(indexPath.section)];
  // Strip sections never go through the reuse queue. They get the page's kept strip cell.
  if (kind != MemberSection::Places) return stripCell(kind);
  auto cell = std::dynamic_pointer_cast<TKLocationsCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  // A dequeued cell with a row outside the matches is returned without being filled.
  if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int>(locationsArrayInfo_.size())) return cell;
  cell->changeLabelsFor(locationsArrayInfo_[static_cast<std::size_t>(indexPath.row)]);
  // Rows alternate backgrounds by index: row 3 gives 3 % 2 == 1, so it uses the odd background,
  // and row 4 uses the even one.
  cell->changeZaCellToHaveBgFor(indexPath.row % 2 == 1 ? kOddRowBackground : kEvenRowBackground);
  return cell;
}

fm::ui::TableViewCellRef TKFriendDetailViewController::stripCell(MemberSection section) {
  const bool photos = section == MemberSection::Photos;
  // kept is a reference to the page's own cache member, so assigning to it below stores the new
  // cell for later calls.
  std::shared_ptr<TKLocationsCell>& kept = photos ? picsSlideShowCache_ : moviesSlideShowCache_;
  // Once a strip has been built, each later call returns the same cell until viewWillDisappear
  // drops it. Its thumbnails are therefore drawn only once per appearance.
  if (kept) return kept;
  const fm::Value& links = photos ? photosArray_ : moviesArray_;
  kept = TKLocationsCell::initWithStyle(fm::ui::CellStyle::Default,
                                        photos ? MediaCellType::PhotoStrip : MediaCellType::VideoStrip, links);
  kept->setMediaCellDelegate(self());
  kept->drawSlideShowFor(photos ? MediaKind::Photo : MediaKind::Video, links);
  kept->changeZaCellToHaveBgFor(kStripBackground);
  return kept;
}

fm::ui::ViewRef TKFriendDetailViewController::viewForHeader(fm::ui::TableView&, int section) {
  auto kinds = sections();
  if (section < 0 || section >= static_cast<int>(kinds.size())) return nullptr;
  // A new header view is built on every call. Its height matches heightForHeader.
  auto header = std::make_shared<fm::ui::View>(fm::ui::Rect{0, 0, 320, kSectionHeaderHeight});
  header->setBackgroundColor(colorWithHexString("f0f0f0"));
  auto label = std::make_shared<fm::ui::Label>(fm::ui::Rect{20, 0, 200, 50});
  label->setBackgroundColor(fm::Color::clear());
  // The bold font name comes from the app settings. When the key has no value, an empty name is
  // passed.
  label->setFont(fm::ui::Font::withName(TKAppSettings::valueForSettingsKey(kBoldFontKey).value_or(""), 14));
  label->setTextColor(colorWithHexString("0c4655"));
  label->setText(memberSectionTitle(kinds[static_cast<std::size_t>(section)]));
  header->addSubview(label);
  return header;
}

void TKFriendDetailViewController::didSelectRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) {
  auto kinds = sections();
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(kinds.size()) ||
      kinds[static_cast<std::size_t>(indexPath.section)] != MemberSection::Places) {
    // A strip's row opens nothing, so it does not stay chosen either.
    table.deselectRow(indexPath, false);
    return;
  }
  // The place is read from the cell that was tapped, not from locationsArrayInfo_. A cell that is
  // not a TKLocationsCell, or one with no record, opens nothing.
  auto cell = std::dynamic_pointer_cast<TKLocationsCell>(table.cellForRow(indexPath));
  if (!cell || cell->infoDictionary().isNothing()) return;
  openPlace(cell->infoDictionary());
}

void TKFriendDetailViewController::openPlace(const fm::Value& place) {
  auto detail = TKLocationDetailViewController::initWithNibName("TKLocationDetailViewController", place);
  // The mark is set before the push so that viewWillDisappear, which runs during the push, keeps
  // the account area open.
  isNotLeavingAccount_ = true;
  if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

// Touches in the photo strip open the gallery, and touches in the video strip play the video. Any
// other kind is ignored.
void TKFriendDetailViewController::userDidTouchDownMediaCellOfType(int kind, int index) {
  if (kind == MediaKind::Photo)
    showPhoto(index);
  else if (kind == MediaKind::Video)
    playVideo(index);
}

void TKFriendDetailViewController::showPhoto(int index) {
  isNotLeavingAccount_ = true;
  // The gallery is filled with the large photo links and then scrolled to the touched photo before
  // it is pushed.
  auto gallery = TKSlideShowViewController::initWithInfo(largePhotosArray_);
  gallery->populateScrollViewWithinfo();
  gallery->scrollToPhotoIndex(index);
  if (auto navigation = navigationController()) navigation->pushViewController(gallery, true);
}

void TKFriendDetailViewController::playVideo(int index) {
  // An index outside the video list plays nothing and leaves the mark unchanged.
  if (index < 0 || static_cast<std::size_t>(index) >= moviesArray_.count()) return;
  isNotLeavingAccount_ = true;
  auto& center = fm::ui::NotificationCenter::defaultCenter();
  // The observer for any earlier player is removed before that player is replaced. Otherwise its
  // end of playback would still reach this page.
  if (moviePlayer_) center.removeObserver(observerKey(), fm::media::kPlaybackDidFinishNotification, moviePlayer_.get());
  moviePlayer_ = fm::media::MoviePlayerController::make(textOf(moviesArray_.at(static_cast<std::size_t>(index))));
  std::weak_ptr<TKFriendDetailViewController> weak = self();
  // The observer is registered under the ViewController base's address, the same pointer
  // observerKey() returns. This lets the removals here, in moviePlayBackDidFinish and in the
  // destructor match it.
  center.addObserver(std::static_pointer_cast<void>(std::static_pointer_cast<fm::ui::ViewController>(self())),
                     fm::media::kPlaybackDidFinishNotification, moviePlayer_.get(),
                     [weak](const fm::ui::Notification& n) {
                       if (auto page = weak.lock()) page->moviePlayBackDidFinish(n);
                     });
  moviePlayer_->setControlStyle(fm::media::ControlStyle::Embedded);
  moviePlayer_->setShouldAutoplay(true);
  // The player's view is added to the page and then switched to full screen, so it covers the page
  // until playback ends.
  view()->addSubview(moviePlayer_->view());
  moviePlayer_->setFullscreen(true, true);
}

void TKFriendDetailViewController::moviePlayBackDidFinish(const fm::ui::Notification& notification) {
  fm::ui::NotificationCenter::defaultCenter().removeObserver(
      observerKey(), fm::media::kPlaybackDidFinishNotification, notification.sender);
  // The view is removed only if the ending player is still the current one. A player that has
  // already been replaced leaves the current view in place.
  if (moviePlayer_ && notification.sender == moviePlayer_.get()) moviePlayer_->view()->removeFromSuperview();
}

void TKFriendDetailViewController::setupMenuBarButtonItems() {
  std::weak_ptr<TKFriendDetailViewController> weak = self();
  navigationItem().setLeftBarButtonItems({backArrowBarButtonItem([weak] {
    if (auto page = weak.lock()) page->backButtonPressed();
  })});
  // The back arrow is always installed. In the account area the right menu button is removed, and
  // elsewhere it opens the right menu.
  if (ZPTManager::sharedManager().isFromRightSideMenu()) {
    navigationItem().setRightBarButtonItems({});
    return;
  }
  navigationItem().setRightBarButtonItem(rightMenuBarButtonItem([weak] {
    if (auto page = weak.lock()) page->rightSideMenuButtonPressed();
  }));
}

fm::ui::BarButtonItemRef TKFriendDetailViewController::leftMenuBarButtonItem() {
  std::weak_ptr<TKFriendDetailViewController> weak = self();
  return tk::leftMenuBarButtonItem([weak] {
    if (auto page = weak.lock()) page->leftSideMenuButtonPressed();
  });
}

void TKFriendDetailViewController::leftSideMenuButtonPressed() {
  auto container = menuContainerViewController(*this);
  if (!container) return;
  std::weak_ptr<TKFriendDetailViewController> weak = self();
  // After the menu toggles, the bar buttons are set up again, because the account-area flag may
  // have changed in the meantime.
  container->toggleLeft([weak] {
    if (auto page = weak.lock()) page->setupMenuBarButtonItems();
  });
}

void TKFriendDetailViewController::rightSideMenuButtonPressed() {
  auto container = menuContainerViewController(*this);
  if (!container) return;
  std::weak_ptr<TKFriendDetailViewController> weak = self();
  container->toggleRight([weak] {
    if (auto page = weak.lock()) page->setupMenuBarButtonItems();
  });
}

// Outside the account area, back simply pops this page from its navigation.
void TKFriendDetailViewController::backButtonPressed() {
  if (!ZPTManager::sharedManager().isFromRightSideMenu()) {
    if (auto navigation = navigationController()) navigation->popViewController(true);
    return;
  }
  // The page is left, whatever covered it before: a video played full screen covers the page
  // without its reappearing afterwards, so the mark it left must not keep the account area open.
  isNotLeavingAccount_ = false;
  returnToAccountMenu(*this);
}

}  // namespace tk
