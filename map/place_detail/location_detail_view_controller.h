#pragma once

// The place detail: a place's composed information text, photos, videos and latest comments;
// members comment, add photos and see the place alone on the map. Pushed by every screen that
// lists places; in the account area (ZPTManager isFromRightSideMenu) it shows no drawer button
// and leaves for the map by dismissing the account navigation.

#include <memory>
#include <optional>
#include <string>

#include "core/net/informations_manager_delegate.h"
#include "core/state/location_coordinate.h"
#include "map/place_cell/locations_cell.h"
#include "map/place_cell/media_cell_delegate.h"
#include "platform/foundation/value.h"
#include "platform/media/image_picker.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"

namespace tk {

class TKLocationDetailViewController : public fm::ui::ViewController,
                                       public fm::ui::TableViewDataSource,
                                       public fm::ui::TableViewDelegate,
                                       public TKMediaCellDelegate,
                                       public fm::ui::ActionSheetDelegate,
                                       public fm::media::ImagePickerDelegate,
                                       public fm::ui::TextViewDelegate {
 public:
  static constexpr const char* kNibName = "TKLocationDetailViewController";
  // The serial queues of the photo encoding and of a reply's import.
  static constexpr const char* kImageQueueLabel = "sendImageToServer";
  static constexpr const char* kImportQueueLabel = "com.trelvik.friendsFetcher";
  static constexpr double kStripRowHeight = 80;
  static constexpr double kCommentBoxHeight = 180;
  static constexpr double kSectionHeaderHeight = 45;
  // The photo sheet's buttons.
  static constexpr int kTakePhotoIndex = 0;
  static constexpr int kLibraryIndex = 1;

  // `info` is the place's record (a stored place or a dictionary with the same keys).
  static std::shared_ptr<TKLocationDetailViewController> initWithNibName(const std::string& nibName,
                                                                         fm::Value info);
  TKLocationDetailViewController(std::string nibName, fm::Value info);

  std::string kind() const override { return "TKLocationDetailViewController"; }

  const fm::Value& info() const { return info_; }
  bool isFromMap() const { return isFromMap_; }
  void setIsFromMap(bool v) { isFromMap_ = v; }
  bool isLeavingAccount() const { return isLeavingAccount_; }
  void setIsLeavingAccount(bool v) { isLeavingAccount_ = v; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void setupMenuBarButtonItems();
  void backButtonPressed();
  void leftSideMenuButtonPressed();
  void rightSideMenuButtonPressed();
  // Never installed: the detail answers it like the tab screens do.
  fm::ui::BarButtonItemRef leftMenuBarButtonItem();

  // The header's actions.
  void loadSlideShow();
  void seeLocationOnMap();
  void dismissKeyboard();

  // The table: photos, videos (only when the place has some), comments.
  int numberOfSections(fm::ui::TableView&) override { return numberOfSections_; }
  int numberOfRows(fm::ui::TableView&, int section) override;
  fm::ui::TableViewCellRef cellForRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;
  std::optional<double> heightForRow(fm::ui::TableView&, fm::ui::IndexPath indexPath) override;
  std::optional<double> heightForHeader(fm::ui::TableView&, int) override { return kSectionHeaderHeight; }
  fm::ui::ViewRef viewForHeader(fm::ui::TableView&, int section) override;

  // TKMediaCellDelegate.
  void userDidTouchDownMediaCellOfType(int kind, int index) override;
  void userWantsToAddComment(const std::string& comment) override;
  void userWantsToAddToLocation() override;

  // The answers of the screen's requests, each with the RequestType it answers (a comment, a
  // photo or a places update). A comment stays in its box until the server accepts it; a refused
  // comment or photo shows the server's reason, a failed one the connection alert, and either can
  // be sent again. Failed places updates change nothing and say nothing.
  void didReceiveInfoFromServer(const ServerReply& reply, int requestType);
  void fetchingLocationsFailedWithError(const fm::Error& error, int requestType);
  // Starts a places update when given true (nothing in the application calls it).
  void isPerformingAction(bool performing);

  // The photo source sheet and the picker.
  void actionSheetClickedButton(fm::ui::ActionSheet& sheet, int buttonIndex) override;
  void imagePickerDidFinishPicking(fm::media::ImagePickerController& picker,
                                   const fm::media::PickedMedia& media) override;
  void imagePickerDidCancel(fm::media::ImagePickerController& picker) override;

  // The comment box: while it is edited the table makes room for the keyboard and keeps the box
  // with its send button in view above it.
  void textViewDidBeginEditing(fm::ui::TextView&) override;
  void textViewDidEndEditing(fm::ui::TextView&) override;

  // Re-reads the record's photos, videos and comments and marks the three strips for redrawing.
  void calculateRows();

  // What the screen shows, for tests and the host's state.
  const fm::Value& photosArray() const { return photosArray_; }
  const fm::Value& largePhotosArray() const { return largePhotosArray_; }
  const fm::Value& moviesArray() const { return moviesArray_; }
  const fm::Value& commentsArray() const { return commentsArray_; }
  bool isWithMovies() const { return isWithMovies_; }
  // A comment, or a photo, is out and its answer has not come yet.
  bool isSendingComment() const { return isSendingComment_; }
  bool isSendingPic() const { return photosSending_ > 0; }
  // What the comment box holds (empty before it is first shown).
  std::string commentBoxText() const;
  const TKLocationCoordinate& locationCoordinates() const { return locationCoordinates_; }
  const std::shared_ptr<fm::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<fm::ui::View>& headerView() const { return headerView_; }
  const std::shared_ptr<fm::ui::Label>& locationName() const { return locationName_; }
  const std::shared_ptr<fm::ui::Label>& locationViews() const { return locationViews_; }
  const std::shared_ptr<fm::ui::ImageView>& locationType() const { return locationType_; }
  const std::shared_ptr<fm::ui::Label>& locationKind() const { return locationKind_; }
  const std::shared_ptr<fm::ui::Button>& locationImage() const { return locationImage_; }

 private:
  friend void declareLocationDetailLayout();

  std::shared_ptr<TKLocationDetailViewController> self();
  void populateInfo();
  void loadHeaderPhoto();
  // The way a request's answer comes back, with the RequestType it answers.
  std::shared_ptr<TKInformationsManagerDelegate> routeFor(int requestType);
  void sendToServer(int requestType, fm::Value values);
  void updateLocations();
  // A refused comment or photo: the server's reason, or ours when it gives none.
  void showRefusal(const ServerReply& reply);
  // Stores the reply's places; then, on the main queue, moves the places date when the reply
  // answers a places update and carries the list, re-reads the lists and reloads the table.
  void applyPlaces(const ServerReply& reply, int requestType);
  // The member's id from the signed-in member's record; nothing (and the member told) when no
  // member record is held.
  std::optional<fm::Value> memberIdForSending();
  std::shared_ptr<fm::ui::TextView> commentBox() const;
  void presentPicker(fm::media::SourceType source);
  void sendPhoto(const std::string& base64Png);
  void rootTabBarSelectMap();

  fm::Value info_;
  bool isFromMap_ = false;
  bool isLeavingAccount_ = false;

  fm::Value photosArray_ = fm::Value::newList();
  fm::Value largePhotosArray_ = fm::Value::newList();
  fm::Value moviesArray_ = fm::Value::newList();
  fm::Value commentsArray_ = fm::Value::newList();
  bool isWithMovies_ = false;
  int numberOfSections_ = 2;
  bool isTimeToRedrawPics_ = false;
  bool isTimeToRedrawMovies_ = false;
  bool isTimeToRedrawComments_ = false;
  bool isSendingComment_ = false;
  std::string commentSent_;  // the text of the comment that is out
  int photosSending_ = 0;
  TKLocationCoordinate locationCoordinates_;

  std::shared_ptr<TKLocationsCell> picsSlideShowCache_, moviesSlideShowCache_, commentsCache_, addPhotosBtnCache_,
      addCommentsBtnCache_;
  std::shared_ptr<fm::ui::ActionSheet> photoSheet_;

  // Outlets of the interface resource.
  std::shared_ptr<fm::ui::TableView> tableView_;
  std::shared_ptr<fm::ui::View> headerView_;
  std::shared_ptr<fm::ui::Label> locationName_;
  std::shared_ptr<fm::ui::Label> locationViews_;
  std::shared_ptr<fm::ui::ImageView> locationType_;
  std::shared_ptr<fm::ui::Label> locationKind_;
  std::shared_ptr<fm::ui::Button> locationImage_;
};

// The layout of the header and the table; called before the first view loads.
void declareLocationDetailLayout();

}  // namespace tk
