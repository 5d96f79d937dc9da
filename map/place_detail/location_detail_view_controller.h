#pragma once

// The place detail: a place's composed information text, photos, videos and latest comments;
// members comment, add photos and see the place alone on the map.

#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/view_controller.h"

namespace tk {

class TKLocationDetailViewController : public fm::ui::ViewController {
 public:
  // `info` is the place's record (a stored place or a dictionary with the same keys).
  static std::shared_ptr<TKLocationDetailViewController> initWithNibName(const std::string& nibName,
                                                                         fm::Value info);
  TKLocationDetailViewController(std::string nibName, fm::Value info);

  std::string kind() const override { return "TKLocationDetailViewController"; }

  const fm::Value& info() const { return info_; }
  bool isFromMap() const { return isFromMap_; }
  void setIsFromMap(bool v) { isFromMap_ = v; }

 private:
  fm::Value info_;
  bool isFromMap_ = false;
};

}  // namespace tk
