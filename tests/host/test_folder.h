#pragma once

// A fresh folder of its own for each test (named for the process and the test), removed after.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fm::testing {

class InTestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() / ("fishmap_" + std::string(test->test_suite_name()) + "_" +
                                                    std::to_string(::getpid()) + "_" + test->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
};

}  // namespace fm::testing
