#pragma once

// The image picker: a screen that lets a person take a photo with the camera or choose one from
// the photo library. Its presenter presents it and dismisses it when the delegate hears the
// outcome: the picked image as taken (the original), or a cancel. Nothing here has a camera or
// a photo library: the host (`pick-photo`) and tests choose the outcome through simulation.
// Whether the phone has a camera is a setting of the simulated phone (on by default).

#include <memory>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace fm::media {

enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// What a pick gives: the image as taken, and an edited version when editing was allowed (here
// editing offers no changes, so the edited image is the original).
struct PickedMedia {
  static constexpr const char* kImageType = "public.image";
  std::string mediaType = kImageType;
  ui::ImageRef originalImage;
  ui::ImageRef editedImage;
};

class ImagePickerController;

// Both operations are optional. A picker without a delegate (or whose delegate has gone)
// dismisses itself, animated, on either outcome.
class ImagePickerDelegate {
 public:
  virtual ~ImagePickerDelegate() = default;
  virtual void imagePickerDidFinishPicking(ImagePickerController& picker, const PickedMedia& media) {}
  virtual void imagePickerDidCancel(ImagePickerController& picker) {}
};

class ImagePickerController : public ui::ViewController {
 public:
  ImagePickerController();
  ~ImagePickerController() override;

  std::string kind() const override { return "ImagePickerController"; }

  static bool isSourceTypeAvailable(SourceType source);

  SourceType sourceType() const { return source_; }
  // A source the phone lacks is refused with a console line; the source stays as it was.
  bool setSourceType(SourceType source);
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  std::weak_ptr<ImagePickerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<ImagePickerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The outcomes, as a person would choose them while the picker is on screen. Answer false
  // when the picker is not on screen (nothing is reported then). A pick without an image is
  // refused too.
  bool pick(ui::ImageRef image);
  bool cancel();

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  void updateCaption();
  SourceType source_ = SourceType::PhotoLibrary;
  bool allowsEditing_ = false;
  std::weak_ptr<ImagePickerDelegate> delegate_;
  std::shared_ptr<ui::Label> caption_;
};

namespace simulation {

// Whether the phone has a camera.
void setCameraAvailable(bool available);
bool isCameraAvailable();
// The picker a person sees now: the one that came on screen last and is still there.
std::shared_ptr<ImagePickerController> visiblePicker();
// The person picks an image, or cancels, in the visible picker. False when no picker is on
// screen (or the image is missing).
bool pickPhoto(ui::ImageRef image);
// The image read from a file (PNG, JPEG...); false when the file is not there or is no image.
bool pickPhotoFromFile(const std::string& path);
bool cancelPick();
// Tests: a camera again, no picker remembered.
void resetImagePicker();

}  // namespace simulation
}  // namespace fm::media
