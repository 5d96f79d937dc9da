#pragma once

// What the screens that show media cells (the place detail, the member page) hear from them.
// Every operation is required: a screen that shows a strip or a comment box answers all three.

#include <string>

namespace tk {

// The kind of a thumbnail strip and of a thumbnail tap.
namespace MediaKind {
inline constexpr int Video = 0;
inline constexpr int Photo = 1;
}  // namespace MediaKind

class TKMediaCellDelegate {
 public:
  virtual ~TKMediaCellDelegate() = default;
  // A thumbnail was tapped: `kind` is a MediaKind, `index` counts from 0 along the strip.
  virtual void userDidTouchDownMediaCellOfType(int kind, int index) = 0;
  // The add-comment button: the comment box's text at that moment, even when it is empty. The box
  // keeps the text; emptying it is the screen's, once the comment has been taken.
  virtual void userWantsToAddComment(const std::string& comment) = 0;
  // The add-photo button. The row knows no place of its own, so there is nothing to pass.
  virtual void userWantsToAddToLocation() = 0;
};

}  // namespace tk
