#pragma once

// Expected-output files for screen dumps: a dump is compared with its golden file and a
// mismatch shows a line diff. With FISHMAP_REGEN_GOLDEN=1 in the environment the golden file
// is (re)written instead and the check passes.

#include <string>

#include "platform/foundation/result.h"

namespace fm::automation {

Status checkGoldenText(const std::string& actual, const std::string& goldenPath);

// A line diff of two texts: unchanged lines start with "  ", removed with "- ", added with
// "+ "; runs of more than `context` unchanged lines are elided with "  ...".
std::string lineDiff(const std::string& expected, const std::string& actual, int context = 2);

}  // namespace fm::automation
