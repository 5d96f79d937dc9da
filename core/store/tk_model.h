#pragma once

// The data model "TKModel" of the local store, declared here and nowhere else: the entities
// "TKLocation" (places), "TKFriend" (members) and "TKNotification" (notifications).

#include <memory>
#include <string>
#include <vector>

#include "platform/store/model.h"

namespace tk {

// Built once, then shared.
std::shared_ptr<const fm::store::Model> TKModel();

// The text attributes of a place that hold its type-specific fields.
const std::vector<std::string>& locationTypeSpecificAttributes();

}  // namespace tk
