/*
 * Builds and refills a row of the members list. The constructor lays out a framed picture holder
 * with a clipped preview inside it, plus three labels. changeLabelsFor fills them from a member
 * record and keeps the record for selection. It also starts a picture download whose result is
 * applied only if the preview still waits for the same address. friendActivityLine formats the
 * counters line shared with the row.
 */
#include "members/friends_list/friends_cell.h"

#include "core/images/image_view_network.h"
#include "core/images/web_image_operations.h"
#include "core/text/conversions.h"
#include "core/unarchive/unarchiver.h"
#include "core/util/hex_color.h"
#include "platform/ui/font.h"

namespace tk {

namespace {

using fm::ui::Rect;

constexpr Rect kPictureFrame{10, 8, 68, 69};
// This frame is relative to the picture holder, because the preview is added inside it, not to the
// cell.
constexpr Rect kPreviewInFrame{5, 8, 56, 52};
constexpr Rect kNameFrame{85, 10, 150, 20};
constexpr Rect kDateFrame{85, 30, 150, 20};
constexpr Rect kActivityFrame{85, 50, 250, 20};

std::shared_ptr<fm::ui::Label> rowLabel(Rect frame, const char* font, double size, const char* colour) {
  auto label = std::make_shared<fm::ui::Label>(frame);
  label->setFont(fm::ui::Font::withName(font, size));
  label->setTextColor(colorWithHexString(colour));
  label->setBackgroundColor(fm::Color::clear());
  return label;
}

// An absent value gives empty text instead of whatever description the empty value would print.
std::string textOf(const fm::Value& v) { return v.isNothing() ? std::string() : v.description(); }

}  // namespace

std::string friendActivityLine(const fm::Value& record) {
  // Places are counted as entries of the "locatii" list, while photos and comments are taken as
  // stored numbers; for example 3 places, 12 pictures and no comment count give "3 Locatii | 12
  // Fotografii | 0 Comentarii".
  const auto places = static_cast<long long>(listFromRecordValue(record["locatii"]).count());
  return std::to_string(places) + " Locatii | " + std::to_string(record["numberofpictures"].intValue()) +
         " Fotografii | " + std::to_string(record["numberofcomments"].intValue()) + " Comentarii";
}

TKFriendsCell::TKFriendsCell(fm::ui::CellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
  auto pictureFrame = std::make_shared<fm::ui::ImageView>(kPictureFrame);
  pictureFrame->setImage(fm::ui::Image::named("imageHolderForFriendPhoto.png"));
  // The holder goes on the cell view itself, while the three labels go in the content view.
  addSubview(pictureFrame);

  imagePreview_ = std::make_shared<fm::ui::ImageView>(kPreviewInFrame);
  imagePreview_->setBackgroundColor(fm::Color::clear());
  imagePreview_->setContentMode(fm::ui::ContentMode::ScaleAspectFill);
  // With aspect fill, clipping keeps a wide or tall picture inside the 56 by 52 preview.
  imagePreview_->setClipsToBounds(true);
  pictureFrame->addSubview(imagePreview_);

  name_ = rowLabel(kNameFrame, "Arial-BoldMT", 14, "0c4655");
  registrationDate_ = rowLabel(kDateFrame, "Arial", 12, "4a4a4a");
  activity_ = rowLabel(kActivityFrame, "Arial", 12, "4a4a4a");
  for (const fm::ui::ViewRef& v : std::initializer_list<fm::ui::ViewRef>{name_, registrationDate_, activity_})
    contentView()->addSubview(v);
}

std::shared_ptr<TKFriendsCell> TKFriendsCell::initWithStyle(fm::ui::CellStyle style, std::string reuseIdentifier) {
  return std::make_shared<TKFriendsCell>(style, std::move(reuseIdentifier));
}

void TKFriendsCell::changeZaCellToHaveBgFor(int code) {
  switch (code) {
    case 0:
      contentView()->setBackgroundColor(fm::Color::white());
      break;
    case 1:
      contentView()->setBackgroundColor(colorWithHexString("f0f0f0"));
      break;
    default:
      contentView()->setBackgroundColor(fm::Color::clear());
      break;
  }
}

void TKFriendsCell::changeLabelsFor(const fm::Value& record) {
  infoDictionary_ = record;
  name_->setText(textOf(record["nume"]));
  // Unlike memberSinceText, a missing date still shows the "Membru din " prefix, followed by the
  // formatted empty text.
  registrationDate_->setText("Membru din " + dateValueWithCustomLayout(textOf(record["data_inregistrare"])));
  activity_->setText(friendActivityLine(record));

  fm::Value picture = record["profile_image"];
  // The preview is cleared first, so a reused row never shows the previous member's picture while
  // the new one loads.
  imagePreview_->setImage(nullptr);
  if (picture.isNothing()) {
    // Forgetting the awaited address makes any download still running for the previous member fail
    // the address check below.
    setImageURL(*imagePreview_, std::nullopt);
    return;
  }
  // A reused row must not show the picture of the member it showed before, whose download may
  // still be running: the view remembers which address it waits for.
  const std::string address = textOf(picture);
  setImageURL(*imagePreview_, address);
  std::weak_ptr<fm::ui::ImageView> view = imagePreview_;
  // The view is captured weakly so a pending download does not keep a discarded row's preview
  // alive.
  KWWebImageOperations::downloadImageWithURL(address, [view, address](bool success, fm::ui::ImageRef image) {
    auto shown = view.lock();
    if (!shown || imageURL(*shown) != address) return;
    // A failed download leaves the preview empty rather than showing a stale image.
    shown->setImage(success ? image : nullptr);
  });
}

}  // namespace tk
