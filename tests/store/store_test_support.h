#pragma once

// Shared helpers of the store tests: a scratch folder per test and a quiet console.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/state/locations_mutable_array.h"
#include "core/store/store_stack.h"
#include "platform/foundation/log.h"

namespace storetest {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fm-store-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Lines written to the console since the test began that contain `needle`.
inline std::vector<std::string> consoleLinesWith(const std::string& needle) {
  std::vector<std::string> out;
  for (const auto& line : fm::log::captured())
    if (line.find(needle) != std::string::npos) out.push_back(line);
  return out;
}

// A fresh store in its own documents folder, used by every TKCoreData operation of the test,
// with empty process-wide lists and a quiet console.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    fm::log::clearCaptured();
    tk::TKLocationsMutableArray::locationsArray().removeAll();
    tk::TKLocationsMutableArray::friendsArray().removeAll();
    useStack(docs.path(), "");
  }
  void TearDown() override {
    tk::StoreStack::setShared(nullptr);
    stack.reset();
    tk::TKLocationsMutableArray::locationsArray().removeAll();
    tk::TKLocationsMutableArray::friendsArray().removeAll();
  }
  void useStack(const std::string& documents, const std::string& bundle) {
    tk::StoreStack::setShared(nullptr);
    stack = std::make_shared<tk::StoreStack>(documents, bundle);
    tk::StoreStack::setShared(stack);
  }

  ScratchDir docs;
  std::shared_ptr<tk::StoreStack> stack;
};

}  // namespace storetest
