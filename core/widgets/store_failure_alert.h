#pragma once

// The alert of an update whose reply came but could not be kept on the phone (a save of the
// local store failed): shown whether or not the member asked for the update, since nothing else
// would tell them that the places or members they see are not all stored. The update's date
// stays, so the next update asks for the same changes again.

#include <memory>

#include "platform/ui/table_view.h"

namespace tk {

inline constexpr const char* kStorageFullAlertTitle = "Memoria telefonului este plină";
inline constexpr const char* kStorageFullAlertMessage =
    "Datele primite nu au putut fi salvate. Eliberați spațiu pe telefon: la următorul update vor fi "
    "cerute din nou.";
inline constexpr const char* kStoreFailureAlertTitle = "Datele nu au fost salvate";
inline constexpr const char* kStoreFailureAlertMessage =
    "Datele primite nu au putut fi salvate pe telefon. La următorul update vor fi cerute din nou.";

// `storageFull`: the save failed for lack of space.
void showStoreFailure(bool storageFull);

// A list's update could not be stored: a pull waiting for it ends (its title stays: it names the
// last update that took), and the member is told.
void endRefreshingAfterStoreFailure(const std::shared_ptr<fm::ui::RefreshControl>& control, bool storageFull);

}  // namespace tk
