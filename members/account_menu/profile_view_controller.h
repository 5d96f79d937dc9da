#pragma once

// The account menu: the right drawer's panel, made once at start-up and kept as the
// application state's accountPage. A header greets the member; five rows open the member's own
// page, the notifications, the notification settings, the terms and the about page, each in a
// navigation of its own over the whole application; the button under the rows signs out.

#include <memory>
#include <string>

#include "members/account_menu/my_account_side_menu_profile_view.h"
#include "platform/ui/table_view.h"

namespace tk {

class TKProfileViewController : public fm::ui::TableViewController {
 public:
  static constexpr const char* kCellIdentifier = "ProfileCellIdentifier";
  static constexpr int kNumberOfRows = 5;
  static constexpr int kNotificationsRow = 1;
  // The count the notifications row's badge is given (the badge never shows it).
  static constexpr int kBadgeCount = 10;
  static constexpr double kSectionFooterHeight = 15;
  static constexpr const char* kLogoutImage = "logoutFromAccountBtn.png";

  static std::shared_ptr<TKProfileViewController> initWithStyle(fm::ui::TableViewStyle style);
  explicit TKProfileViewController(fm::ui::TableViewStyle style);
  std::string kind() const override { return "TKProfileViewController"; }

  // Shows the menu's texts again for the member now signed in (the map asks at each appearance).
  void redrawTexts();
  // Signs the member out and brings up the sign-in screen.
  void logoutUser();

  // Whether a row is off: rows 0 to 2 while visiting.
  static bool isRowOff(int row, bool visiting) { return visiting && row <= 2; }

  const std::shared_ptr<TKMyAccountSideMenuProfileView>& userAccountView() const { return userAccountView_; }

  void viewDidLoad() override;
  int numberOfRows(fm::ui::TableView&, int) override { return kNumberOfRows; }
  fm::ui::TableViewCellRef cellForRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;
  // A row that is off is never selected, so it is never left highlighted either.
  std::optional<fm::ui::IndexPath> willSelectRow(fm::ui::TableView& table,
                                                 fm::ui::IndexPath indexPath) override;
  void didSelectRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;
  std::optional<double> heightForFooter(fm::ui::TableView&, int) override { return kSectionFooterHeight; }
  fm::ui::ViewRef viewForFooter(fm::ui::TableView&, int) override;

 private:
  void setUpFooterView();
  fm::ui::ViewControllerRef pageForRow(int row);

  std::shared_ptr<TKMyAccountSideMenuProfileView> userAccountView_;
};

}  // namespace tk
