/*
 * Pure rules for the member page that keep no state and touch no screen: which sections appear for
 * given counts and their header texts, which known places belong to a member, whether a picture
 * value is worth loading, and the member-since line.
 */
#include "members/friend_detail/member_page_rules.h"

#include <unordered_set>

#include "core/text/conversions.h"

namespace tk {

// The order is fixed by the push order, not by the counts; for example (0, 3, 1) gives Photos then
// Videos, and all zeros give an empty list.
std::vector<MemberSection> memberPageSections(long long places, long long photos, long long videos) {
  std::vector<MemberSection> out;
  if (places > 0) out.push_back(MemberSection::Places);
  if (photos > 0) out.push_back(MemberSection::Photos);
  if (videos > 0) out.push_back(MemberSection::Videos);
  return out;
}

const char* memberSectionTitle(MemberSection section) {
  switch (section) {
    case MemberSection::Places:
      return "Locații";
    case MemberSection::Photos:
      return "Fotografii";
    case MemberSection::Videos:
      return "Video-uri";
  }
  return "";
}

std::vector<fm::Value> placesWithIds(const std::vector<fm::Value>& known, const fm::Value& ids) {
  std::unordered_set<long long> wanted;
  for (std::size_t i = 0; i < ids.count(); ++i) wanted.insert(ids.at(i).intValue());
  std::vector<fm::Value> out;
  // With no ids, the known places are not scanned at all.
  if (wanted.empty()) return out;
  for (const fm::Value& place : known) {
    fm::Value id = place["id"];
    if (id.isNothing()) continue;
    if (wanted.count(id.intValue())) out.push_back(place);
  }
  return out;
}

bool isProfilePictureAddress(const fm::Value& value) {
  if (value.isNothing()) return false;
  const std::string text = value.description();
  // A "0" value counts as no picture, just like an empty text.
  return !text.empty() && text != "0";
}

std::string memberSinceText(const fm::Value& registered) {
  // An absent date gives an empty string, not a bare "Membru din " prefix.
  if (registered.isNothing()) return {};
  return "Membru din " + dateValueWithCustomLayout(registered.description());
}

}  // namespace tk
