#include "map/place_cell/locations_cell.h"

#include "core/images/image_view_network.h"
#include "core/unarchive/unarchiver.h"
#include "core/util/app_settings.h"
#include "core/util/hex_color.h"
#include "map/place_cell/thumbnail_address.h"
#include "map/place_cell/view_count.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/text.h"
#include "platform/net/http_client.h"
#include "platform/ui/text_metrics.h"

namespace tk {

namespace {

using fm::ui::Rect;

// The place row, as it sits in an 80-point row.
constexpr Rect kPhotoFrame{10, 8, 77, 64};
constexpr Rect kPreviewInFrame{5, 8, 65, 47};
constexpr Rect kNameFrame{105, 10, 150, 20};
constexpr Rect kLocationFrame{105, 30, 150, 20};
constexpr Rect kViewsFrame{105, 50, 150, 20};
constexpr Rect kTypeFrame{260, 8, 58, 65};
// A place without a locality: name and view count 10 points nearer the middle.
constexpr double kNameYWithoutLocality = 20;
constexpr double kViewsYWithoutLocality = 40;

// The strips.
constexpr Rect kStripFrame{0, 0, 320, 80};
constexpr Rect kFirstPhotoLabelFrame{20, 0, 300, 80};
constexpr double kThumbLeft = 10, kThumbStep = 93, kThumbTop = 11, kThumbWidth = 73, kThumbHeight = 58;
constexpr double kStripHeight = 80;

// The comment list and the comment box.
constexpr double kCommentWidth = 300;
constexpr double kAuthorHeight = 20;
constexpr double kCommentPadding = 30;
constexpr double kCommentTextTop = 2;
constexpr double kMeasureBoxHeight = 999;
constexpr Rect kAddPhotoButtonFrame{10, 21, 172, 37};
constexpr Rect kCommentBoxFrame{10, 20, 300, 80};
constexpr Rect kAddCommentButtonFrame{10, 121, 172, 37};

constexpr int kBoldFontKey = 0;
constexpr int kRegularFontKey = 1;

fm::ui::Font fontFor(int key, double size) {
  return fm::ui::Font::withName(TKAppSettings::valueForSettingsKey(key).value_or(""), size);
}

std::shared_ptr<fm::ui::Label> rowLabel(Rect frame, int fontKey, double size, const char* colour) {
  auto label = std::make_shared<fm::ui::Label>(frame);
  label->setFont(fontFor(fontKey, size));
  label->setTextColor(colorWithHexString(colour));
  label->setBackgroundColor(fm::Color::clear());
  return label;
}

// A record's value as it reads in a text: nothing gives no text.
std::string textOf(const fm::Value& v) { return v.isNothing() ? std::string() : v.description(); }

// The still behind a thumbnail, read whole and decoded on a global queue; the button shows it
// only when the bytes are an image. Stills are not cached: a strip shows what the service has now.
void fetchThumbnail(const std::string& address, std::weak_ptr<fm::ui::Button> button) {
  if (address.empty()) return;
  fm::dispatch::global(fm::dispatch::Priority::Default)->async([address, button] {
    fm::Result<fm::net::Response> reply = fm::net::getBlocking(address);
    if (!reply.ok() || reply->status < 200 || reply->status >= 300) return;
    fm::ui::ImageRef image = fm::ui::Image::fromData(fm::Bytes(reply->body.begin(), reply->body.end()));
    if (!image) return;
    fm::dispatch::async(fm::dispatch::main(), [button, image] {
      if (auto shown = button.lock()) shown->setImage(image);
    });
  });
}

}  // namespace

std::string reuseIdentifierForMediaCellType(int type) {
  switch (type) {
    case MediaCellType::VideoStrip:
      return "FriendSlideShowMoviesCellIdentifier";
    case MediaCellType::PhotoStrip:
      return "FriendSlideShowPhotosCellIdentifier";
    case MediaCellType::Comments:
      return "FriendSlideShowCommentsCellIdentifier";
    case MediaCellType::CommentsOrBox:
      return "FriendSlideShowCommentsBtnCellIdentifier";
    case MediaCellType::AddPhotoRow:
      return "FriendSlideShowPhotosBtnCellIdentifier";
    default:
      return {};
  }
}

TKLocationsCell::TKLocationsCell(fm::ui::CellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
  buildPlaceRow();
}

std::shared_ptr<TKLocationsCell> TKLocationsCell::initWithStyle(fm::ui::CellStyle style,
                                                                std::string reuseIdentifier) {
  return std::make_shared<TKLocationsCell>(style, std::move(reuseIdentifier));
}

std::shared_ptr<TKLocationsCell> TKLocationsCell::initWithStyle(fm::ui::CellStyle style, int typeOfCell,
                                                                const fm::Value& elements) {
  return std::make_shared<TKLocationsCell>(MediaKey{}, style, typeOfCell, elements);
}

TKLocationsCell::TKLocationsCell(MediaKey, fm::ui::CellStyle style, int typeOfCell, const fm::Value& elements)
    : TableViewCell(style, reuseIdentifierForMediaCellType(typeOfCell)) {
  bool strip = typeOfCell == MediaCellType::VideoStrip ||
               (typeOfCell == MediaCellType::PhotoStrip && elements.count() > 0);
  if (strip) {
    // Placed in the cell when the thumbnails are drawn.
    scrollView_ = std::make_shared<fm::ui::ScrollView>(kStripFrame);
  } else if (typeOfCell == MediaCellType::PhotoStrip) {
    auto first = std::make_shared<fm::ui::Label>(kFirstPhotoLabelFrame);
    first->setText("Adaugă prima fotografie");
    first->setFont(fontFor(kRegularFontKey, 12));
    first->setTextAlignment(fm::ui::TextAlignment::Left);
    first->setNumberOfLines(3);
    addSubview(first);
  }
}

void TKLocationsCell::buildPlaceRow() {
  auto photoFrame = std::make_shared<fm::ui::ImageView>(kPhotoFrame);
  photoFrame->setImage(fm::ui::Image::named("stackOfPicsForLocationsView.png"));
  addSubview(photoFrame);

  imagePreview_ = std::make_shared<fm::ui::ImageView>(kPreviewInFrame);
  imagePreview_->setBackgroundColor(fm::Color::clear());
  imagePreview_->setContentMode(fm::ui::ContentMode::ScaleAspectFill);
  imagePreview_->setClipsToBounds(true);
  photoFrame->addSubview(imagePreview_);

  name_ = rowLabel(kNameFrame, kBoldFontKey, 14, "0c4655");
  location_ = rowLabel(kLocationFrame, kRegularFontKey, 12, "4a4a4a");
  views_ = rowLabel(kViewsFrame, kRegularFontKey, 12, "4a4a4a");
  type_ = std::make_shared<fm::ui::ImageView>(kTypeFrame);
  // The marker at its own size in the middle of its box, as it stands on the map.
  type_->setContentMode(fm::ui::ContentMode::Center);
  for (const fm::ui::ViewRef& v : std::initializer_list<fm::ui::ViewRef>{name_, location_, views_, type_})
    contentView()->addSubview(v);
}

void TKLocationsCell::changeLabelsFor(const fm::Value& record) {
  // A media cell has no place row to fill.
  if (!name_) return;
  infoDictionary_ = record;
  name_->setText(textOf(record["name"]));

  fm::Value locality = record["localitate"];
  if (!locality.isNothing() && locality.length() > 0) {
    location_->setText("Localitate:" + locality.description());
    name_->setFrame(kLocationFrame.offsetBy(0, -20));
    views_->setFrame(kLocationFrame.offsetBy(0, 20));
  } else {
    location_->setText("");
    name_->setFrame({kNameFrame.x(), kNameYWithoutLocality, kNameFrame.width(), kNameFrame.height()});
    views_->setFrame({kViewsFrame.x(), kViewsYWithoutLocality, kViewsFrame.width(), kViewsFrame.height()});
  }

  views_->setText(std::to_string(viewCount(record)) + " vizualizari");
  std::string pin(record["pin"].text());
  type_->setImage(pin.empty() ? nullptr : fm::ui::Image::named(pin));

  fm::Value images = unarchiveToArray(record["images"]);
  fm::Value first = images.at(0);
  if (first.isString() && !first.text().empty()) {
    loadImageFromURL(imagePreview_, std::string(first.text()), nullptr, std::string(first.text()));
  } else {
    // Also forgets a load still running for the place this cell showed before.
    setImageURL(*imagePreview_, std::nullopt);
    imagePreview_->setImage(nullptr);
  }
}

void TKLocationsCell::changeZaCellToHaveBgFor(int code) {
  switch (code) {
    case 0:
      contentView()->setBackgroundColor(fm::Color::white());
      break;
    case 1:
      contentView()->setBackgroundColor(colorWithHexString("f0f0f0"));
      break;
    case 2:
      contentView()->setBackgroundColor(fm::Color{0, 1, 0, 1});
      break;
    default:
      contentView()->setBackgroundColor(fm::Color::clear());
      break;
  }
}

void TKLocationsCell::drawSlideShowFor(int kind, const fm::Value& links) {
  if (!scrollView_) return;
  const bool photos = kind == MediaKind::Photo;
  fm::ui::ImageRef placeholder = fm::ui::Image::named(photos ? "imagePreview" : "videoPreview");
  const int tagBase = photos ? CellTag::FirstPhoto : CellTag::FirstVideo;

  scrollView_->removeAllSubviews();
  std::weak_ptr<TKLocationsCell> weak = std::static_pointer_cast<TKLocationsCell>(shared_from_this());
  const int n = static_cast<int>(links.count());
  for (int i = 0; i < n; ++i) {
    auto button = std::make_shared<fm::ui::Button>(
        Rect{kThumbLeft + kThumbStep * i, kThumbTop, kThumbWidth, kThumbHeight});
    button->setImage(placeholder);
    button->setTag(tagBase + i);
    button->addAction(fm::ui::ControlEvent::TouchUpInside, [weak](fm::ui::Control& sender) {
      if (auto self = weak.lock()) self->touchMediaCell(sender);
    });
    scrollView_->addSubview(button);
    fetchThumbnail(thumbnailAddress(kind, std::string(links.at(static_cast<std::size_t>(i)).text())), button);
  }
  scrollView_->setContentSize({2 * kThumbLeft + kThumbStep * n, kStripHeight});
  contentView()->addSubview(scrollView_);
}

void TKLocationsCell::addCommentsFrom(const fm::Value& comments) {
  contentView()->removeAllSubviews();
  const fm::ui::Font font = fontFor(kBoldFontKey, 12);
  const fm::Color colour = colorWithHexString("0c4655");
  double y = 0;
  for (std::size_t i = 0; i < comments.count(); ++i) {
    fm::Value comment = comments.at(i);
    std::string text = textOf(comment["comment"]);
    std::string first = textOf(comment["first_name"]), last = textOf(comment["last_name"]);
    std::string author = fm::text::capitalized(first.empty() || last.empty() ? first + last : first + " " + last);
    double h = heightForText(text);

    auto authorLabel = std::make_shared<fm::ui::Label>(Rect{10, y, kCommentWidth, kAuthorHeight});
    authorLabel->setText(author);
    authorLabel->setFont(font);
    authorLabel->setTextColor(colour);
    contentView()->addSubview(authorLabel);

    auto body = std::make_shared<fm::ui::TextView>(Rect{10, y + kAuthorHeight, kCommentWidth, h + kCommentPadding});
    body->setText(text);
    body->setFont(font);
    body->setTextColor(colour);
    body->setEditable(false);
    // The text starts where the author's name does and wraps at the width its height was measured
    // at; with the view's usual top margin it would run into the next comment's author.
    body->setTextContainerInset({kCommentTextTop, -fm::ui::TextView::kLinePadding, 0, -fm::ui::TextView::kLinePadding});
    contentView()->addSubview(body);

    y += h + kCommentPadding;
  }
}

double TKLocationsCell::heightForText(const std::string& text) {
  if (text.empty()) return 0;
  return fm::ui::measureText(text, fontFor(kBoldFontKey, 14), {kCommentWidth, kMeasureBoxHeight},
                             fm::ui::LineBreakMode::CharWrap, 0)
      .height;
}

void TKLocationsCell::addButton(const std::shared_ptr<fm::ui::Button>& button) {
  std::weak_ptr<TKLocationsCell> weak = std::static_pointer_cast<TKLocationsCell>(shared_from_this());
  button->addAction(fm::ui::ControlEvent::TouchUpInside, [weak](fm::ui::Control& sender) {
    if (auto self = weak.lock()) self->touchMediaCell(sender);
  });
  contentView()->addSubview(button);
}

void TKLocationsCell::addButtonForType(int kind) {
  if (kind == CellButtonKind::AddPhoto) {
    auto button = std::make_shared<fm::ui::Button>(kAddPhotoButtonFrame);
    button->setBackgroundImage(fm::ui::Image::named("addNewPicToLocationButton"));
    button->setTag(CellTag::AddPhoto);
    addButton(button);
  } else if (kind == CellButtonKind::CommentBox) {
    commentsView_ = std::make_shared<fm::ui::TextView>(kCommentBoxFrame);
    commentsView_->setFont(fontFor(kBoldFontKey, 12));
    commentsView_->setTextColor(colorWithHexString("0c4655"));
    commentsView_->setBackgroundColor(colorWithHexString("dadada"));
    commentsView_->setEditable(true);
    contentView()->addSubview(commentsView_);
    auto button = std::make_shared<fm::ui::Button>(kAddCommentButtonFrame);
    button->setBackgroundImage(fm::ui::Image::named("addNewCommentToLocationButton"));
    button->setTag(CellTag::AddComment);
    addButton(button);
  }
}

void TKLocationsCell::touchMediaCell(const fm::ui::Control& button) {
  // The delegate may let go of this cell (a screen that pops); stay alive until done.
  auto self = shared_from_this();
  auto delegate = delegate_.lock();
  const int t = button.tag();
  if (t >= CellTag::FirstVideo) {
    if (delegate) delegate->userDidTouchDownMediaCellOfType(MediaKind::Video, t - CellTag::FirstVideo);
  } else if (t >= CellTag::FirstPhoto) {
    if (delegate) delegate->userDidTouchDownMediaCellOfType(MediaKind::Photo, t - CellTag::FirstPhoto);
  } else if (t == CellTag::AddPhoto) {
    if (delegate) delegate->userWantsToAddToLocation();
  } else if (t == CellTag::AddComment && commentsView_) {
    // The text stays in the box: the screen empties it once the server has the comment, so a
    // comment that fails to go can be sent again.
    if (delegate) delegate->userWantsToAddComment(commentsView_->text());
    commentsView_->endEditing(true);
  }
}

}  // namespace tk
