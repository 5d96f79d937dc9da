#pragma once

// The sign-in screen: e-mail and password, or a Facebook account; presented over the whole
// application whenever nobody is signed in. It also opens account creation and the about page,
// and lets the member in when account creation comes back with a result.
//
// Everything here runs on the main queue.

#include <memory>
#include <string>
#include <vector>

#include "core/net/informations_manager_delegate.h"
#include "core/startup/facebook_states_delegate.h"
#include "core/util/keyboard_tags.h"
#include "core/widgets/loader.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

namespace tk {

class TKLoginViewController : public fm::ui::ViewController,
                              public TKInformationsManagerDelegate,
                              public KWEnhancedKeyboardDelegate,
                              public fm::ui::TextFieldDelegate,
                              public TKFacebookStatesProtocolDelegate {
 public:
  static constexpr int kEmailFieldTag = 212;
  static constexpr int kPasswordFieldTag = 121;
  static constexpr const char* kEmptyFieldsMessage = "Pentru a te loga trebuie să completezi toate câmpurile de text.";
  static constexpr const char* kWrongCredentialsMessage = "Username sau parolă incorectă. Mai încearcă.";
  static constexpr const char* kSignUpFailedMessage = "Momentan nu a mers înregistrarea. Mai încearcă.";

  static std::shared_ptr<TKLoginViewController> initWithNibName(const std::string& nibName = "TKLoginViewController");
  explicit TKLoginViewController(std::string nibName);

  std::string kind() const override { return "TKLoginViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Actions. The sign-in buttons tell e-mail (tag 0) from Facebook (any other tag).
  void loginToAccount(fm::ui::Control& sender);
  void createNewAccount(fm::ui::Control& sender);
  void loadAboutVC(fm::ui::Control& sender);

  // The social sign-in, through the application delegate.
  void loadUser(const std::string& email) override;
  void registerUser(const fm::Value& profile) override;
  void socialProfileHasNoEmail() override;

  // Requests 4, 5 and 7.
  void didReceiveInfoFromServer(const ServerReply& reply) override;
  void fetchingLocationsFailedWithError(const fm::Error& error) override;

  // Keyboard.
  void textFieldDidBeginEditing(fm::ui::TextField& textField) override;
  void userDidTouchDown(int action) override;

  // After account creation came back with a result.
  void sendUserToTheApp();

  // Outlets, set by the interface resource.
  const std::shared_ptr<fm::ui::TextField>& usernameTextField() const { return usernameTextField_; }
  void setUsernameTextField(std::shared_ptr<fm::ui::TextField> v) { usernameTextField_ = std::move(v); }
  const std::shared_ptr<fm::ui::TextField>& passwordTextField() const { return passwordTextField_; }
  void setPasswordTextField(std::shared_ptr<fm::ui::TextField> v) { passwordTextField_ = std::move(v); }
  const std::shared_ptr<fm::ui::Button>& loginButton() const { return loginButton_; }
  void setLoginButton(std::shared_ptr<fm::ui::Button> v) { loginButton_ = std::move(v); }
  const std::shared_ptr<fm::ui::Button>& facebookLoginButton() const { return facebookLoginButton_; }
  void setFacebookLoginButton(std::shared_ptr<fm::ui::Button> v) { facebookLoginButton_ = std::move(v); }
  const std::shared_ptr<fm::ui::Button>& accountButton() const { return accountButton_; }
  void setAccountButton(std::shared_ptr<fm::ui::Button> v) { accountButton_ = std::move(v); }
  const std::shared_ptr<fm::ui::Button>& aboutTKButton() const { return aboutTKButton_; }
  void setAboutTKButton(std::shared_ptr<fm::ui::Button> v) { aboutTKButton_ = std::move(v); }
  std::shared_ptr<fm::ui::View> pageBody() const { return pageBody_.lock(); }
  void setPageBody(const std::shared_ptr<fm::ui::View>& v) { pageBody_ = v; }
  std::shared_ptr<fm::ui::ImageView> loginBg() const { return loginBg_.lock(); }
  void setLoginBg(const std::shared_ptr<fm::ui::ImageView>& v) { loginBg_ = v; }

  const std::shared_ptr<KWEnhancedKeyboard>& enhancedKeyboard() const { return enhancedKeyboard_; }
  const std::shared_ptr<TKLoader>& loaderForHeavyWork() const { return loaderForHeavyWork_; }
  bool isTryingWithFacebook() const { return isTryingWithFacebook_; }
  bool isRegisteringgWithFacebook() const { return isRegisteringgWithFacebook_; }
  bool isRegistering() const { return isRegistering_; }

 private:
  std::shared_ptr<TKLoginViewController> self();
  void signInWithEmail();
  void signInWithFacebook();
  // The request now out is the Facebook sign-in (5) or sign-up (7).
  bool isSocialRequestPending() const;

  std::shared_ptr<fm::ui::TextField> usernameTextField_;
  std::shared_ptr<fm::ui::TextField> passwordTextField_;
  std::shared_ptr<fm::ui::Button> loginButton_;
  std::shared_ptr<fm::ui::Button> facebookLoginButton_;
  std::shared_ptr<fm::ui::Button> accountButton_;
  std::shared_ptr<fm::ui::Button> aboutTKButton_;
  std::weak_ptr<fm::ui::View> pageBody_;
  std::weak_ptr<fm::ui::ImageView> loginBg_;

  std::shared_ptr<KWEnhancedKeyboard> enhancedKeyboard_;
  std::shared_ptr<TKLoader> loaderForHeavyWork_;
  std::vector<std::shared_ptr<fm::ui::TextField>> textFieldsArray_;
  bool isTryingWithFacebook_ = false;
  bool isRegisteringgWithFacebook_ = false;
  bool isRegistering_ = false;
};

}  // namespace tk
