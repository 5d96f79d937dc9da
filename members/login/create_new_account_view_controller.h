#pragma once

// The account-creation screen, pushed by the sign-in screen: an e-mail account from a six-field
// form (checked on the phone first), or an account from the member's Facebook profile. When the
// server accepts, the screen pops itself and the sign-in screen lets the member in: in the
// visiting mode after an e-mail sign-up, fully after a Facebook one.
//
// Everything here runs on the main queue.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/net/informations_manager_delegate.h"
#include "core/startup/facebook_states_delegate.h"
#include "core/util/keyboard_tags.h"
#include "core/widgets/loader.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

namespace tk {

class TKCreateNewAccountViewController : public fm::ui::ViewController,
                                         public TKInformationsManagerDelegate,
                                         public TKFacebookStatesProtocolDelegate,
                                         public fm::ui::ScrollViewDelegate,
                                         public KWEnhancedKeyboardDelegate,
                                         public fm::ui::TextFieldDelegate {
 public:
  static constexpr int kFieldCount = 6;
  static constexpr double kContentWidth = 306;
  static constexpr double kContentHeight = 544;
  // While a field is edited the form scrolls further, so the last fields clear the keyboard.
  static constexpr double kEditingContentHeight = 634;
  static constexpr const char* kRefusalTitle = "Eroare";
  // A refusal that came without the server's own words.
  static constexpr const char* kSignUpRefusedMessage = "Momentan nu a mers înregistrarea. Mai încearcă.";

  static std::shared_ptr<TKCreateNewAccountViewController> initWithNibName(
      const std::string& nibName = "TKCreateNewAccountViewController");
  explicit TKCreateNewAccountViewController(std::string nibName);

  std::string kind() const override { return "TKCreateNewAccountViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Actions.
  void loginAction(fm::ui::Control& sender);
  void facebookLogin(fm::ui::Control& sender);
  void viewTermsAndConditions(fm::ui::Control& sender);

  // The social sign-in, through the application delegate. Only a sign-up ever starts here, so a
  // sign-in that reaches this screen is ignored.
  void loadUser(const std::string& email) override {}
  void registerUser(const fm::Value& profile) override;

  // Requests 6 and 7.
  void didReceiveInfoFromServer(const ServerReply& reply) override;
  void fetchingLocationsFailedWithError(const fm::Error& error) override;

  // Keyboard and scrolling.
  void textFieldDidBeginEditing(fm::ui::TextField& textField) override;
  void userDidTouchDown(int action) override;
  fm::ui::Rect rectToScrollForTextField(const fm::ui::View& textField) const;
  void addMoreScrollToScroll(bool more);

  // Outlets, set by the interface resource.
  const std::shared_ptr<fm::ui::TextField>& nameTextField() const { return nameTextField_; }
  void setNameTextField(std::shared_ptr<fm::ui::TextField> v) { nameTextField_ = std::move(v); }
  const std::shared_ptr<fm::ui::TextField>& lastNameTextField() const { return lastNameTextField_; }
  void setLastNameTextField(std::shared_ptr<fm::ui::TextField> v) { lastNameTextField_ = std::move(v); }
  const std::shared_ptr<fm::ui::TextField>& emailTextField() const { return emailTextField_; }
  void setEmailTextField(std::shared_ptr<fm::ui::TextField> v) { emailTextField_ = std::move(v); }
  const std::shared_ptr<fm::ui::TextField>& emailCheckTextField() const { return emailCheckTextField_; }
  void setEmailCheckTextField(std::shared_ptr<fm::ui::TextField> v) { emailCheckTextField_ = std::move(v); }
  const std::shared_ptr<fm::ui::TextField>& passwordTextField() const { return passwordTextField_; }
  void setPasswordTextField(std::shared_ptr<fm::ui::TextField> v) { passwordTextField_ = std::move(v); }
  const std::shared_ptr<fm::ui::TextField>& passwordCheckTextField() const { return passwordCheckTextField_; }
  void setPasswordCheckTextField(std::shared_ptr<fm::ui::TextField> v) { passwordCheckTextField_ = std::move(v); }
  const std::shared_ptr<fm::ui::ScrollView>& contentScrollView() const { return contentScrollView_; }
  void setContentScrollView(std::shared_ptr<fm::ui::ScrollView> v) { contentScrollView_ = std::move(v); }
  const std::shared_ptr<fm::ui::View>& scrollViewContent() const { return scrollViewContent_; }
  void setScrollViewContent(std::shared_ptr<fm::ui::View> v) { scrollViewContent_ = std::move(v); }
  const std::shared_ptr<fm::ui::Button>& createNewAccountButton() const { return createNewAccountButton_; }
  void setCreateNewAccountButton(std::shared_ptr<fm::ui::Button> v) { createNewAccountButton_ = std::move(v); }
  const std::shared_ptr<fm::ui::Button>& facebookLoginButton() const { return facebookLoginButton_; }
  void setFacebookLoginButton(std::shared_ptr<fm::ui::Button> v) { facebookLoginButton_ = std::move(v); }
  const std::shared_ptr<fm::ui::Button>& termsAndConditionsButton() const { return termsAndConditionsButton_; }
  void setTermsAndConditionsButton(std::shared_ptr<fm::ui::Button> v) { termsAndConditionsButton_ = std::move(v); }

  const std::shared_ptr<KWEnhancedKeyboard>& enhancedKeyboard() const { return enhancedKeyboard_; }
  const std::shared_ptr<TKLoader>& loaderForHeavyWork() const { return loaderForHeavyWork_; }
  const std::vector<std::shared_ptr<fm::ui::TextField>>& textFieldsArray() const { return textFieldsArray_; }
  int currentIndex() const { return currentIndex_; }
  bool isWithFacebook() const { return isWithFacebook_; }

 private:
  std::shared_ptr<TKCreateNewAccountViewController> self();
  // The field at a position of textFieldsArray, or nullptr.
  std::shared_ptr<fm::ui::TextField> fieldAt(int position) const;
  void scrollToField(const fm::ui::View& field);

  std::shared_ptr<fm::ui::TextField> nameTextField_;
  std::shared_ptr<fm::ui::TextField> lastNameTextField_;
  std::shared_ptr<fm::ui::TextField> emailTextField_;
  std::shared_ptr<fm::ui::TextField> emailCheckTextField_;
  std::shared_ptr<fm::ui::TextField> passwordTextField_;
  std::shared_ptr<fm::ui::TextField> passwordCheckTextField_;
  std::shared_ptr<fm::ui::ScrollView> contentScrollView_;
  std::shared_ptr<fm::ui::View> scrollViewContent_;
  std::shared_ptr<fm::ui::Button> createNewAccountButton_;
  std::shared_ptr<fm::ui::Button> facebookLoginButton_;
  std::shared_ptr<fm::ui::Button> termsAndConditionsButton_;

  std::shared_ptr<KWEnhancedKeyboard> enhancedKeyboard_;
  std::shared_ptr<TKLoader> loaderForHeavyWork_;
  std::vector<std::shared_ptr<fm::ui::TextField>> textFieldsArray_;
  int currentIndex_ = 0;
  bool isWithFacebook_ = false;
};

}  // namespace tk
