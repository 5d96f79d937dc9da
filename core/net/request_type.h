#pragma once

// The numbered kinds of server request (`RequestType`). The number fixes the path, the body and
// where the reply goes.

namespace tk {

namespace RequestType {
inline constexpr int AllPlaces = 0;      // full load of every place (nothing sends it)
inline constexpr int AllMembers = 1;     // full load of every member (nothing sends it)
inline constexpr int PlacesUpdate = 2;   // places changed since `locationsUpdate`
inline constexpr int MembersUpdate = 3;  // members changed since `friendsUpdate`
inline constexpr int EmailSignIn = 4;
inline constexpr int SocialSignIn = 5;
inline constexpr int EmailSignUp = 6;
inline constexpr int SocialSignUp = 7;
inline constexpr int Comment = 8;
inline constexpr int Photo = 9;  // the only body sent as UTF-8
inline constexpr int NewPlace = 10;
inline constexpr int PlaceTypeFields = 11;
inline constexpr int Districts = 12;
inline constexpr int Notifications = 13;
inline constexpr int DistrictsSinceDate = 14;  // nothing sends it

inline constexpr int First = AllPlaces;
inline constexpr int Last = DistrictsSinceDate;
inline constexpr bool isKnown(int type) { return type >= First && type <= Last; }
}  // namespace RequestType

}  // namespace tk
