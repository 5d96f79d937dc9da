#include "platform/foundation/files.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "tests/foundation/temp_home.h"

namespace {

class Files : public ::testing::Test {
 protected:
  std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fishmap_test::TempHome home_;
};

TEST_F(Files, AnAtomicWriteReplacesTheWholeFileAndLeavesNothingBehind) {
  std::string path = home_.file("data.bin");
  ASSERT_TRUE(fm::files::writeAtomically(path, std::string_view("a much longer first content")).ok());
  ASSERT_TRUE(fm::files::writeAtomically(path, fm::Bytes{1, 0, 2}).ok());
  EXPECT_EQ(*fm::files::read(path), (fm::Bytes{1, 0, 2}));
  ASSERT_TRUE(fm::files::writeAtomically(path, std::string_view("")).ok());
  EXPECT_EQ(*fm::files::readText(path), "");
  EXPECT_EQ(entries(home_.path()), std::vector<std::string>{"data.bin"});
}

TEST_F(Files, AFailedWriteKeepsTheOldContentAndSaysWhy) {
  std::string path = home_.file("keep.txt");
  ASSERT_TRUE(fm::files::writeAtomically(path, std::string_view("old")).ok());
  std::filesystem::permissions(home_.path(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  fm::Status written = fm::files::writeAtomically(path, std::string_view("new"));
  std::filesystem::permissions(home_.path(), std::filesystem::perms::owner_all);
  if (::geteuid() != 0) {  // root writes anyway
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().domain, "file");
    EXPECT_EQ(*fm::files::readText(path), "old");
  }
  EXPECT_EQ(entries(home_.path()), std::vector<std::string>{"keep.txt"});
}

// Image downloads write cache entries from several queues at once. Each new file gets the usual
// permissions, and the process's file-creation mask is the same afterwards.
TEST_F(Files, WritesFromSeveralThreadsKeepThePermissionsAndTheProcessMask) {
  mode_t mask = ::umask(022);  // no other thread runs yet: read it and put it back
  ::umask(mask);
  std::vector<std::thread> writers;
  for (int t = 0; t < 6; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 60; ++i) {
        std::string name = "f" + std::to_string(t) + "-" + std::to_string(i);
        EXPECT_TRUE(fm::files::writeAtomically(home_.file(name), std::string_view("x")).ok());
      }
    });
  }
  for (std::thread& w : writers) w.join();
  mode_t after = ::umask(mask);
  EXPECT_EQ(after, mask);
  int wrongPermissions = 0;
  for (const auto& e : std::filesystem::directory_iterator(home_.path())) {
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    wrongPermissions += (st.st_mode & 0777) != 0600;  // private, whatever the mask
  }
  EXPECT_EQ(wrongPermissions, 0);
  EXPECT_EQ(entries(home_.path()).size(), 360u);
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(Files, WhatTheyCreateIsTheOwnersAlone) {
  const mode_t mask = ::umask(0);  // the most open mask a process can have
  EXPECT_TRUE(fm::files::writeAtomically(home_.file("defaults.plist"), std::string_view("x")).ok());
  EXPECT_TRUE(fm::files::makeDirectories(home_.file("Library/Caches/FTWCaches/")).ok());
  EXPECT_TRUE(fm::files::makePrivateFile(home_.file("store.sqlite")).ok());
  ::umask(mask);
  EXPECT_EQ(modeOf(home_.file("defaults.plist")), 0600u);
  EXPECT_EQ(modeOf(home_.file("store.sqlite")), 0600u);
  for (const char* folder : {"Library", "Library/Caches", "Library/Caches/FTWCaches"})
    EXPECT_EQ(modeOf(home_.file(folder)), 0700u) << folder;

  // A file already there keeps its content and mode; a folder already there keeps its mode.
  ASSERT_TRUE(fm::files::writeAtomically(home_.file("store.sqlite"), std::string_view("data")).ok());
  ::chmod(home_.file("store.sqlite").c_str(), 0640);
  EXPECT_TRUE(fm::files::makePrivateFile(home_.file("store.sqlite")).ok());
  EXPECT_EQ(*fm::files::readText(home_.file("store.sqlite")), "data");
  EXPECT_EQ(modeOf(home_.file("store.sqlite")), 0640u);
  ::chmod(home_.path().c_str(), 0755);
  EXPECT_TRUE(fm::files::makeDirectories(home_.path()).ok());
  EXPECT_EQ(modeOf(home_.path()), 0755u);
  EXPECT_FALSE(fm::files::makePrivateFile(home_.file("no/such/folder/x")).ok());
}

TEST_F(Files, MissingPlacesGiveErrorsNotCrashes) {
  EXPECT_FALSE(fm::files::read(home_.file("none")).ok());
  EXPECT_FALSE(fm::files::readText(home_.file("none")).ok());
  EXPECT_FALSE(fm::files::read(home_.path()).ok());  // a folder is no file
  EXPECT_FALSE(fm::files::writeAtomically(home_.file("no/such/folder/f"), std::string_view("x")).ok());
  EXPECT_FALSE(fm::files::modificationTime(home_.file("none")).ok());
  EXPECT_FALSE(fm::files::copy(home_.file("none"), home_.file("copy")).ok());
  EXPECT_FALSE(fm::files::exists(home_.file("copy")));
  EXPECT_FALSE(fm::files::exists(""));
}

TEST_F(Files, FoldersAreMadeAndRemovedWhole) {
  std::string folder = home_.file("a/b/c");
  ASSERT_TRUE(fm::files::makeDirectories(folder).ok());
  ASSERT_TRUE(fm::files::makeDirectories(folder).ok());  // again: nothing to do
  ASSERT_TRUE(fm::files::writeAtomically(folder + "/f", std::string_view("x")).ok());
  EXPECT_FALSE(fm::files::makeDirectories(folder + "/f").ok());  // a file is in the way
  ASSERT_TRUE(fm::files::remove(home_.file("a")).ok());
  EXPECT_FALSE(fm::files::exists(home_.file("a")));
  EXPECT_TRUE(fm::files::remove(home_.file("a")).ok());  // already gone
}

TEST_F(Files, CopyAndModificationTime) {
  std::string from = home_.file("from");
  ASSERT_TRUE(fm::files::writeAtomically(from, std::string_view("content")).ok());
  ASSERT_TRUE(fm::files::copy(from, home_.file("to")).ok());
  EXPECT_EQ(*fm::files::readText(home_.file("to")), "content");

  timeval times[2] = {{1262304000, 0}, {1262304000, 500000}};
  ASSERT_EQ(::utimes(from.c_str(), times), 0);
  fm::Result<double> modified = fm::files::modificationTime(from);
  ASSERT_TRUE(modified.ok());
  EXPECT_DOUBLE_EQ(*modified, 1262304000.5);
}

}  // namespace
