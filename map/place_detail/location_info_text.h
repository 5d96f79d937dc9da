#pragma once

// The rules of the place page that need no screen: the composed information text under a
// place's name, the markup taken out of it, and the lists a place record carries.

#include <string>

#include "platform/foundation/value.h"

namespace tk {

// The place's information text: its type, position, general text and every type-specific field
// it holds, each entry followed by a blank line. A dictionary record (a place first received in
// this run) holds none of the type-specific fields, so only the first entries show for it.
std::string composeLocationInfo(const fm::Value& record);

// The name over the place page: the record's "name" with each word capitalised. A place received
// with a null name (or none) shows no name, as on the map and in the places list.
std::string headerNameFor(const fm::Value& record);

// The text with every markup tag ("<b>", "</p>", "<a href=...>") removed, first match after
// first match until none is left.
std::string stringByStrippingHTML(const std::string& text);

// The media and comments of a place, as its record stores them (keyed archives).
struct PlaceMediaLists {
  fm::Value photos;       // "images": thumbnail links
  fm::Value largePhotos;  // "largeimages": the gallery's links
  fm::Value movies;       // "movies": video links
  fm::Value comments;     // "last_comments": {"comment", "first_name", "last_name"}
};
PlaceMediaLists placeMediaListsFrom(const fm::Value& record);

}  // namespace tk
