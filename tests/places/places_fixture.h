#pragma once

// A fresh phone for the place cell and the places list: a new home, the build's bundle, the
// manual clock, empty shared lists and application state, the renderer's text measuring.

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/value.h"

namespace tk::testing {

class PlacesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A place dictionary as the store keeps it (images archived), with a locality when given.
  static fm::Value place(long long id, const std::string& name, const std::string& locality = {},
                         const std::vector<std::string>& images = {}, long long views = 0);

  std::string home;
};

}  // namespace tk::testing
