#pragma once

// The member page's rules that need no screen: which sections show, what the counters say, which
// known places are the member's, and whether a picture address is worth a download.

#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace tk {

// The kinds of the member page's sections, in the order they show.
enum class MemberSection { Places, Photos, Videos };

// The sections with something to show, in order: places (while `places` is above 0), photos,
// videos.
std::vector<MemberSection> memberPageSections(long long places, long long photos, long long videos);
// The header text of a section.
const char* memberSectionTitle(MemberSection section);

// The text after a counter: the singular when the count is exactly 1, otherwise the plural the
// layout shows.
inline constexpr const char* kPhotosPlural = "Fotografii";
inline constexpr const char* kPhotosSingular = "Fotografie";
inline constexpr const char* kCommentsPlural = "Comentarii";
inline constexpr const char* kCommentsSingular = "Comentariu";
inline constexpr const char* kPlacesPlural = "Locații adăugate";
inline constexpr const char* kPlacesSingular = "Locație adăugată";

// The known places whose "id" is the integer value of one of the member's ids (numbers or
// decimal texts), in the order of `known`. Places without an id never match.
std::vector<fm::Value> placesWithIds(const std::vector<fm::Value>& known, const fm::Value& ids);

// Whether a "profile_image" value names a picture: a text that is neither empty nor "0".
bool isProfilePictureAddress(const fm::Value& value);

// "Membru din dd.MM.yyyy" for a "data_inregistrare" value; empty when the record has none.
std::string memberSinceText(const fm::Value& registered);

}  // namespace tk
