#pragma once

// The titles of the pull-to-refresh control that the places, members and notifications lists
// share: an invitation until the first pull, then the time of the last update a pull brought.
// A pull that fails ends the refresh and leaves the title as it was, so the title never names an
// update that did not happen.

#include <memory>
#include <optional>
#include <string>

#include "core/widgets/connection_alert.h"
#include "platform/foundation/value.h"
#include "platform/ui/table_view.h"

namespace tk {

inline constexpr const char* kPullToRefreshTitle = "Trage pentru a updata.";

// "Ultimul update  " (two spaces) and the time, "MMM d, h:mm a" in the phone's locale and zone.
std::string lastUpdateTitle(fm::Date updatedAt);

// A list's update has been applied: a pull waiting for it ends, and the title tells the time of
// this update. Without a pull waiting (an update the list made by itself) nothing changes.
void endRefreshingAfterUpdate(const std::shared_ptr<fm::ui::RefreshControl>& control);

// Tells the member that an update they asked for failed: `refusal` holds what the server said
// when it refused (empty when it said nothing: our words then), nothing when the request failed
// on the way (the connection alert, titled `connectionTitle`).
void showUpdateFailure(const std::optional<std::string>& refusal, const std::string& connectionTitle);

// A list's update failed: a pull waiting for it ends, the title stays (it names the last update
// that took) and the member who pulled is told why. Without a pull waiting (an update the list
// made by itself) nothing is shown; the next update asks again.
void endRefreshingAfterFailure(const std::shared_ptr<fm::ui::RefreshControl>& control,
                               const std::optional<std::string>& refusal, const std::string& connectionTitle);

}  // namespace tk
