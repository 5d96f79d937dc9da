#include "platform/media/image_picker.h"

#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/ui/button.h"
#include "platform/ui/colors.h"
#include "platform/ui/screen.h"

namespace fm::media {

namespace {

bool& cameraAvailable() {
  static bool available = true;
  return available;
}

// Pickers that came on screen, oldest first; the last one still on screen is the visible one.
std::vector<std::weak_ptr<ImagePickerController>>& shownPickers() {
  static std::vector<std::weak_ptr<ImagePickerController>> pickers;
  return pickers;
}

const char* captionFor(SourceType source) { return source == SourceType::Camera ? "Cameră" : "Fotografii"; }

}  // namespace

ImagePickerController::ImagePickerController() = default;
ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(SourceType source) {
  return source != SourceType::Camera || cameraAvailable();
}

bool ImagePickerController::setSourceType(SourceType source) {
  if (!isSourceTypeAvailable(source)) {
    fm::log::line("image picker: this phone has no camera");
    return false;
  }
  source_ = source;
  updateCaption();
  return true;
}

void ImagePickerController::loadView() {
  auto view = std::make_shared<ui::View>(ui::Screen::main().bounds());
  view->setBackgroundColor(ui::colors::black());
  caption_ =
      std::make_shared<ui::Label>(ui::Rect(0, view->bounds().height() / 2 - 20, view->bounds().width(), 40));
  caption_->setTextColor(ui::colors::white());
  caption_->setTextAlignment(ui::TextAlignment::Center);
  view->addSubview(caption_);
  auto cancelButton = std::make_shared<ui::Button>(ui::Rect(10, 26, 90, 32), ui::ButtonType::System);
  cancelButton->setTitle("Anulează");
  std::weak_ptr<ImagePickerController> weak =
      std::static_pointer_cast<ImagePickerController>(shared_from_this());
  cancelButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->cancel();
  });
  view->addSubview(cancelButton);
  setView(view);
  updateCaption();
}

void ImagePickerController::updateCaption() {
  if (caption_) caption_->setText(captionFor(source_));
}

void ImagePickerController::viewWillAppear(bool animated) {
  shownPickers().push_back(std::static_pointer_cast<ImagePickerController>(shared_from_this()));
}

void ImagePickerController::viewDidDisappear(bool animated) {
  auto& pickers = shownPickers();
  std::erase_if(pickers, [this](const std::weak_ptr<ImagePickerController>& p) {
    auto strong = p.lock();
    return !strong || strong.get() == this;
  });
}

bool ImagePickerController::pick(ui::ImageRef image) {
  if (!image || !isOnScreen()) return false;
  auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
  PickedMedia media;
  media.originalImage = image;
  if (allowsEditing_) media.editedImage = image;
  if (auto d = delegate_.lock()) {
    d->imagePickerDidFinishPicking(*self, media);
  } else {
    dismiss(true);
  }
  return true;
}

bool ImagePickerController::cancel() {
  if (!isOnScreen()) return false;
  auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
  if (auto d = delegate_.lock()) {
    d->imagePickerDidCancel(*self);
  } else {
    dismiss(true);
  }
  return true;
}

namespace simulation {

void setCameraAvailable(bool available) { cameraAvailable() = available; }
bool isCameraAvailable() { return cameraAvailable(); }

std::shared_ptr<ImagePickerController> visiblePicker() {
  auto& pickers = shownPickers();
  for (auto it = pickers.rbegin(); it != pickers.rend(); ++it) {
    if (auto p = it->lock(); p && p->isOnScreen()) return p;
  }
  return nullptr;
}

bool pickPhoto(ui::ImageRef image) {
  auto picker = visiblePicker();
  return picker && picker->pick(std::move(image));
}

bool pickPhotoFromFile(const std::string& path) {
  fm::Result<fm::Bytes> bytes = fm::files::read(path);
  if (!bytes.ok()) return false;
  ui::ImageRef image = ui::Image::fromData(*bytes);
  return image && pickPhoto(std::move(image));
}

bool cancelPick() {
  auto picker = visiblePicker();
  return picker && picker->cancel();
}

void resetImagePicker() {
  cameraAvailable() = true;
  shownPickers().clear();
}

}  // namespace simulation
}  // namespace fm::media
