/*
 * A tap only forwards to the delegate; once it is gone, nothing happens.
 */
#include "submission/add_location_step1/add_location_step1.h"

namespace tk {

void TKAddLocationStep1::nextStepAction(fm::ui::Control&) {
  if (auto delegate = delegate_.lock()) delegate->isTimeToLoadFinalStep();
}

}  // namespace tk
