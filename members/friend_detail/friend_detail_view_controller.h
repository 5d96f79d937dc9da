#pragma once

// The member page: a member's name, registration date, picture, medals and counters, then the
// places they added, their photo strip and their video strip. Pushed from the members list with
// the row's member; also the signed-in member's own page, which the account menu presents in a
// navigation of its own (the account area, while ZPTManager's isFromRightSideMenu is set).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "map/place_cell/locations_cell.h"
#include "map/place_cell/media_cell_delegate.h"
#include "members/friend_detail/member_page_rules.h"
#include "platform/foundation/value.h"
#include "platform/media/movie_player.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

namespace tk {

class TKFriendDetailViewController : public fm::ui::ViewController,
                                     public fm::ui::TableViewDataSource,
                                     public fm::ui::TableViewDelegate,
                                     public TKMediaCellDelegate {
 public:
  static constexpr const char* kNibName = "TKFriendDetailViewController";
  static constexpr const char* kCellIdentifier = "FriendDetailCellIdentifier";
  static constexpr double kRowHeight = 80;
  static constexpr double kSectionHeaderHeight = 45;
  // The medal image views of the header carry the tags 10, 11, 12...
  static constexpr int kFirstMedalTag = 10;

  // `info` is the member's record (a stored member or a dictionary with the same keys; absent for
  // an own page with no signed-in record). Title view, title, tab image and bar buttons are set
  // here.
  static std::shared_ptr<TKFriendDetailViewController> initWithNibName(const std::string& nibName,
                                                                       fm::Value info);
  TKFriendDetailViewController(std::string nibName, fm::Value info);
  ~TKFriendDetailViewController() override;

  std::string kind() const override { return "TKFriendDetailViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The table.
  int numberOfSections(fm::ui::TableView&) override { return numberOfSections_; }
  int numberOfRows(fm::ui::TableView&, int section) override;
  fm::ui::TableViewCellRef cellForRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;
  std::optional<double> heightForRow(fm::ui::TableView&, fm::ui::IndexPath) override { return kRowHeight; }
  std::optional<double> heightForHeader(fm::ui::TableView&, int) override { return kSectionHeaderHeight; }
  fm::ui::ViewRef viewForHeader(fm::ui::TableView&, int section) override;
  void didSelectRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;

  // The strips.
  void userDidTouchDownMediaCellOfType(int kind, int index) override;
  void userWantsToAddComment(const std::string&) override {}
  void userWantsToAddToLocation() override {}

  // Bar buttons.
  void setupMenuBarButtonItems();
  void backButtonPressed();
  void rightSideMenuButtonPressed();
  // Answered but installed nowhere: the page never shows the place finder's button.
  fm::ui::BarButtonItemRef leftMenuBarButtonItem();
  void leftSideMenuButtonPressed();
  // The layout's add-member action. It would open a tab the application does not have, so it
  // does nothing.
  void addFriend() {}

  void moviePlayBackDidFinish(const fm::ui::Notification& notification);

  // The sections showing now, in order.
  std::vector<MemberSection> sections() const;

  const fm::Value& infoDictionary() const { return infoDictionary_; }
  const fm::Value& info() const { return infoDictionary_; }
  const fm::Value& locationsArray() const { return locationsArray_; }
  const fm::Value& photosArray() const { return photosArray_; }
  const fm::Value& largePhotosArray() const { return largePhotosArray_; }
  const fm::Value& moviesArray() const { return moviesArray_; }
  const fm::Value& medalsArray() const { return medalsArray_; }
  const std::vector<fm::Value>& locationsArrayInfo() const { return locationsArrayInfo_; }
  long long numberOfPhotos() const { return numberOfPhotos_; }
  long long numberOfVideos() const { return numberOfVideos_; }
  long long numberOfComments() const { return numberOfComments_; }
  long long numberOfLocations() const { return numberOfLocations_; }
  bool isNotLeavingAccount() const { return isNotLeavingAccount_; }
  void setIsNotLeavingAccount(bool v) { isNotLeavingAccount_ = v; }
  const std::shared_ptr<TKLocationsCell>& picsSlideShowCache() const { return picsSlideShowCache_; }
  const std::shared_ptr<TKLocationsCell>& moviesSlideShowCache() const { return moviesSlideShowCache_; }
  const std::shared_ptr<fm::media::MoviePlayerController>& moviePlayer() const { return moviePlayer_; }
  // Whether the places search has handed its matches over.
  bool placesSearchEnded() const { return placesSearchEnded_; }

  // Outlets of the layout.
  const std::shared_ptr<fm::ui::TableView>& tableView() const { return tableView_; }
  void setTableView(std::shared_ptr<fm::ui::TableView> v) { tableView_ = std::move(v); }
  const fm::ui::ViewRef& headerView() const { return headerView_; }
  void setHeaderView(fm::ui::ViewRef v) { headerView_ = std::move(v); }
  const std::shared_ptr<fm::ui::Label>& name() const { return name_; }
  void setName(std::shared_ptr<fm::ui::Label> v) { name_ = std::move(v); }
  const std::shared_ptr<fm::ui::Label>& registrationDate() const { return registrationDate_; }
  void setRegistrationDate(std::shared_ptr<fm::ui::Label> v) { registrationDate_ = std::move(v); }
  const std::shared_ptr<fm::ui::Label>& photosAdded() const { return photosAdded_; }
  void setPhotosAdded(std::shared_ptr<fm::ui::Label> v) { photosAdded_ = std::move(v); }
  const std::shared_ptr<fm::ui::Label>& commentsAdded() const { return commentsAdded_; }
  void setCommentsAdded(std::shared_ptr<fm::ui::Label> v) { commentsAdded_ = std::move(v); }
  const std::shared_ptr<fm::ui::Label>& locationsAdded() const { return locationsAdded_; }
  void setLocationsAdded(std::shared_ptr<fm::ui::Label> v) { locationsAdded_ = std::move(v); }
  const std::shared_ptr<fm::ui::Label>& numberOfPicsText() const { return numberOfPicsText_; }
  void setNumberOfPicsText(std::shared_ptr<fm::ui::Label> v) { numberOfPicsText_ = std::move(v); }
  const std::shared_ptr<fm::ui::Label>& numberOfCommentsText() const { return numberOfCommentsText_; }
  void setNumberOfCommentsText(std::shared_ptr<fm::ui::Label> v) { numberOfCommentsText_ = std::move(v); }
  const std::shared_ptr<fm::ui::Label>& numberOfLocationsText() const { return numberOfLocationsText_; }
  void setNumberOfLocationsText(std::shared_ptr<fm::ui::Label> v) { numberOfLocationsText_ = std::move(v); }
  const std::shared_ptr<fm::ui::ImageView>& imageViewHolder() const { return imageViewHolder_; }
  void setImageViewHolder(std::shared_ptr<fm::ui::ImageView> v) { imageViewHolder_ = std::move(v); }
  const fm::ui::ViewRef& medalsHolderView() const { return medalsHolderView_; }
  void setMedalsHolderView(fm::ui::ViewRef v) { medalsHolderView_ = std::move(v); }
  // Connected by the layout, used by nothing.
  void setProfileImage(std::shared_ptr<fm::ui::ImageView> v) { profileImage_ = std::move(v); }

 private:
  std::shared_ptr<TKFriendDetailViewController> self();
  void fillFromRecord();
  void showMedals();
  void showTexts();
  void loadPicture();
  void searchPlaces();
  void placesFound(std::vector<fm::Value> matches);
  void recountSections();
  fm::ui::TableViewCellRef stripCell(MemberSection section);
  void openPlace(const fm::Value& place);
  void showPhoto(int index);
  void playVideo(int index);
  const void* observerKey() const { return static_cast<const fm::ui::ViewController*>(this); }

  fm::Value infoDictionary_;
  fm::Value locationsArray_, photosArray_, largePhotosArray_, moviesArray_, medalsArray_;
  std::vector<fm::Value> locationsArrayInfo_;
  long long numberOfPhotos_ = 0, numberOfVideos_ = 0, numberOfComments_ = 0, numberOfLocations_ = 0;
  int numberOfSections_ = 0;
  bool isNotLeavingAccount_ = false;
  bool placesSearchEnded_ = false;
  bool stripsDropped_ = false;
  std::shared_ptr<TKLocationsCell> picsSlideShowCache_, moviesSlideShowCache_;
  std::shared_ptr<fm::media::MoviePlayerController> moviePlayer_;

  std::shared_ptr<fm::ui::TableView> tableView_;
  fm::ui::ViewRef headerView_;
  std::shared_ptr<fm::ui::Label> name_, registrationDate_, photosAdded_, commentsAdded_, locationsAdded_;
  std::shared_ptr<fm::ui::Label> numberOfPicsText_, numberOfCommentsText_, numberOfLocationsText_;
  std::shared_ptr<fm::ui::ImageView> imageViewHolder_, profileImage_;
  fm::ui::ViewRef medalsHolderView_;
};

// Registers the layout "TKFriendDetailViewController" (once).
void declareFriendDetailLayout();

}  // namespace tk
