#pragma once

// The small integer codes of the application state. They are plain integers on purpose: they are
// stored in the user defaults and compared with what older versions stored.

namespace tk {

// How far the synchronisation of places and members has come ("appStatus").
namespace AppStatus {
inline constexpr int Nothing = 0;         // nothing stored yet: first start
inline constexpr int Synchronised = 101;  // lists loaded from the store; periodic updates allowed
inline constexpr int FirstSyncStarted = 103;
inline constexpr int MembersStage = 104;  // places stage done, members stage running
}  // namespace AppStatus

// Whether someone is signed in ("loginStatus"); a visiting member counts as signed in.
namespace LoginStatus {
inline constexpr int SignedIn = 201;
inline constexpr int SignedOut = 203;
}  // namespace LoginStatus

// Which last-update date ZPTManager::changeUpdateDateFor sets.
namespace UpdateKind {
inline constexpr int Places = 0;         // "locationsLastUpdateDate"
inline constexpr int Members = 1;        // "friendsLastUpdateDate"
inline constexpr int Notifications = 2;  // "notificationsLastUpdateDate"
inline constexpr int VisitingStart = 3;  // "visitingStartDay"
}  // namespace UpdateKind

}  // namespace tk
