#pragma once

// A fresh simulated phone for the request tests: an empty home (first start), a bundle whose
// settings name a known api token, the manual clock and a quiet console.

#include <string>

namespace fm::testing {

// The api token the test bundle carries: 17 characters with one "!".
inline constexpr const char* kTestApiToken = "Ab3!kP9zQx7Lm2Rt5";
inline constexpr const char* kTestApiTokenInBody = "Ab3%21kP9zQx7Lm2Rt5";

// The bundle folder made for this test run.
const std::string& testBundleDir();

}  // namespace fm::testing
