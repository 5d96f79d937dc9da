#pragma once

// The one cell of the place screens. A place row (a place's first photo, name, locality, view
// count and marker) is made with initWithStyle(style, reuseIdentifier), which is also what a
// table makes for a registered identifier. A media cell is made with initWithStyle(style,
// typeOfCell, elements) and keeps its MediaCellType for life: a thumbnail strip, the comment
// list or comment box, or the add-photo row. Taps on thumbnails and buttons go to the
// mediaCellDelegate.

#include <memory>
#include <string>

#include "map/place_cell/media_cell_delegate.h"
#include "platform/foundation/value.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"

namespace tk {

// The layout of a media cell.
namespace MediaCellType {
inline constexpr int VideoStrip = 0;
inline constexpr int PhotoStrip = 1;
inline constexpr int Comments = 2;
inline constexpr int CommentsOrBox = 3;  // the comment list or the comment box
inline constexpr int AddPhotoRow = 4;
}  // namespace MediaCellType

// What addButtonForType builds.
namespace CellButtonKind {
inline constexpr int AddPhoto = 0;
inline constexpr int CommentBox = 1;
}  // namespace CellButtonKind

// The tags by which touchMediaCell tells the buttons apart.
namespace CellTag {
inline constexpr int AddComment = 5;
inline constexpr int AddPhoto = 6;
inline constexpr int FirstPhoto = 10;
inline constexpr int FirstVideo = 10000;
}  // namespace CellTag

// The reuse identifier of a media cell type; empty for a type that has none.
std::string reuseIdentifierForMediaCellType(int type);

class TKLocationsCell : public fm::ui::TableViewCell {
 public:
  // A place row.
  TKLocationsCell(fm::ui::CellStyle style, std::string reuseIdentifier);
  static std::shared_ptr<TKLocationsCell> initWithStyle(fm::ui::CellStyle style, std::string reuseIdentifier);
  // A media cell of a MediaCellType for the list it will show (links or comments).
  static std::shared_ptr<TKLocationsCell> initWithStyle(fm::ui::CellStyle style, int typeOfCell,
                                                        const fm::Value& elements);

  std::string kind() const override { return "TKLocationsCell"; }

  // Place row: shows the record and keeps it.
  void changeLabelsFor(const fm::Value& record);
  // Background of the content area: 0 white, 1 "f0f0f0", 2 green, anything else none.
  void changeZaCellToHaveBgFor(int code);
  // Strip: (re)draws the thumbnails of the links; a photo strip made with no photo keeps its
  // "add the first photo" label instead.
  void drawSlideShowFor(int kind, const fm::Value& links);
  // Comment list: replaces everything in the content area with the comments.
  void addCommentsFrom(const fm::Value& comments);
  // CellButtonKind::AddPhoto builds the add-photo row, CellButtonKind::CommentBox the comment box.
  void addButtonForType(int kind);
  // The height `text` takes in the comment list's measuring font within 300 points; 0 for none.
  static double heightForText(const std::string& text);
  // The action of every button of the cell.
  void touchMediaCell(const fm::ui::Control& button);

  const fm::Value& infoDictionary() const { return infoDictionary_; }
  std::weak_ptr<TKMediaCellDelegate> mediaCellDelegate() const { return delegate_; }
  void setMediaCellDelegate(std::weak_ptr<TKMediaCellDelegate> delegate) { delegate_ = std::move(delegate); }

  // The layout's views; each is nothing where the layout has none.
  const std::shared_ptr<fm::ui::ImageView>& imagePreview() const { return imagePreview_; }
  const std::shared_ptr<fm::ui::Label>& name() const { return name_; }
  const std::shared_ptr<fm::ui::Label>& location() const { return location_; }
  const std::shared_ptr<fm::ui::Label>& views() const { return views_; }
  const std::shared_ptr<fm::ui::ImageView>& type() const { return type_; }
  const std::shared_ptr<fm::ui::TextView>& commentsView() const { return commentsView_; }
  const std::shared_ptr<fm::ui::ScrollView>& scrollView() const { return scrollView_; }

 private:
  struct MediaKey {};

 public:
  TKLocationsCell(MediaKey, fm::ui::CellStyle style, int typeOfCell, const fm::Value& elements);

 private:
  void buildPlaceRow();
  void addButton(const std::shared_ptr<fm::ui::Button>& button);

  std::weak_ptr<TKMediaCellDelegate> delegate_;
  std::shared_ptr<fm::ui::ImageView> imagePreview_;
  std::shared_ptr<fm::ui::Label> name_, location_, views_;
  std::shared_ptr<fm::ui::ImageView> type_;
  fm::Value infoDictionary_;
  std::shared_ptr<fm::ui::TextView> commentsView_;
  std::shared_ptr<fm::ui::ScrollView> scrollView_;
};

}  // namespace tk
