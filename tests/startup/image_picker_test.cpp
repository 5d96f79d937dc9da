#include "platform/media/image_picker.h"

#include <gtest/gtest.h>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace {

namespace runloop = fm::dispatch::runloop;
using fm::media::ImagePickerController;
using fm::media::PickedMedia;
using fm::media::SourceType;

// A screen that presents the picker and dismisses it on either outcome, as a page does.
struct Page : fm::ui::ViewController, fm::media::ImagePickerDelegate {
  void imagePickerDidFinishPicking(ImagePickerController& picker, const PickedMedia& media) override {
    picked.push_back(media.originalImage);
    picker.dismiss(true);
  }
  void imagePickerDidCancel(ImagePickerController& picker) override {
    ++cancels;
    picker.dismiss(true);
  }
  std::vector<fm::ui::ImageRef> picked;
  int cancels = 0;
};

class ImagePicker : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    runloop::setClockMode(runloop::ClockMode::Manual);
    runloop::reset();
    fm::ui::Application::shared().reset();
    fm::media::simulation::resetImagePicker();
    window = std::make_shared<fm::ui::Window>(fm::ui::Rect(0, 0, 320, 568));
    page = std::make_shared<Page>();
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    runloop::runUntilIdle();
  }
  void TearDown() override {
    fm::media::simulation::resetImagePicker();
    fm::ui::Application::shared().reset();
    runloop::reset();
  }
  std::shared_ptr<ImagePickerController> present(SourceType source) {
    auto picker = std::make_shared<ImagePickerController>();
    EXPECT_TRUE(picker->setSourceType(source));
    picker->setDelegate(page);
    page->present(picker, true);
    runloop::advance(1);
    return picker;
  }

  fm::ui::WindowRef window;
  std::shared_ptr<Page> page;
};

TEST_F(ImagePicker, APickReachesTheDelegateAsTakenAndThePageDismisses) {
  struct Case {
    SourceType source;
    bool allowsEditing;
  };
  for (Case c : {Case{SourceType::Camera, false}, Case{SourceType::PhotoLibrary, true}}) {
    auto picker = present(c.source);
    picker->setAllowsEditing(c.allowsEditing);
    EXPECT_EQ(fm::media::simulation::visiblePicker(), picker);
    auto photo = fm::ui::Image::filled({30, 20}, 1, 1, 2, 3);
    ASSERT_TRUE(fm::media::simulation::pickPhoto(photo));
    runloop::advance(1);
    ASSERT_FALSE(page->picked.empty());
    EXPECT_EQ(page->picked.back(), photo) << "the original, not an edited copy";
    EXPECT_FALSE(page->presentedViewController());
    EXPECT_FALSE(fm::media::simulation::visiblePicker());
  }
}

TEST_F(ImagePicker, ACancelReachesTheDelegate) {
  present(SourceType::PhotoLibrary);
  ASSERT_TRUE(fm::media::simulation::cancelPick());
  runloop::advance(1);
  EXPECT_EQ(page->cancels, 1);
  EXPECT_TRUE(page->picked.empty());
  EXPECT_FALSE(page->presentedViewController());
}

TEST_F(ImagePicker, NothingHappensWithoutAPickerOnScreen) {
  EXPECT_FALSE(fm::media::simulation::pickPhoto(fm::ui::Image::filled({1, 1}, 1, 0, 0, 0)));
  EXPECT_FALSE(fm::media::simulation::cancelPick());
  EXPECT_FALSE(fm::media::simulation::pickPhotoFromFile("/nowhere/none.png"));
  auto picker = present(SourceType::PhotoLibrary);
  EXPECT_FALSE(fm::media::simulation::pickPhoto(nullptr)) << "a pick needs an image";
  EXPECT_FALSE(fm::media::simulation::pickPhotoFromFile("/nowhere/none.png"));
  EXPECT_EQ(page->cancels + static_cast<int>(page->picked.size()), 0);
  EXPECT_EQ(fm::media::simulation::visiblePicker(), picker) << "the picker waits on";
}

TEST_F(ImagePicker, APhoneWithoutCameraRefusesTheCameraSource) {
  fm::media::simulation::setCameraAvailable(false);
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(SourceType::Camera));
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(SourceType::PhotoLibrary));
  ImagePickerController picker;
  EXPECT_FALSE(picker.setSourceType(SourceType::Camera));
  EXPECT_EQ(picker.sourceType(), SourceType::PhotoLibrary);
}

TEST_F(ImagePicker, WithoutADelegateThePickerDismissesItself) {
  auto picker = std::make_shared<ImagePickerController>();
  page->present(picker, true);
  runloop::advance(1);
  ASSERT_TRUE(fm::media::simulation::cancelPick());
  runloop::advance(1);
  EXPECT_FALSE(page->presentedViewController());
}

}  // namespace
