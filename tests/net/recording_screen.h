#pragma once

// Screens for the request tests: one that records every answer, and one that implements only
// the reply answer. Both write into a journal the test keeps, so answers can be checked after
// the screen itself is gone.

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "core/net/informations_manager.h"
#include "core/net/informations_manager_delegate.h"
#include "platform/dispatch/dispatch.h"

namespace fm::testing {

struct AnswerJournal {
  std::vector<tk::ServerReply> replies;
  std::vector<fm::Error> failures;
  std::vector<tk::LocationJsonList> locations;
  std::vector<fm::Value> friends;
  std::size_t imported = 0;  // didImportInfoFromServer
  std::size_t answers() const {
    return replies.size() + failures.size() + locations.size() + friends.size() + imported;
  }
  // Where each answer was heard, and where the import ran (true: the main thread).
  std::vector<bool> answeredOnMain;
  std::vector<bool> appliedOnMain;
};

class RecordingScreen : public tk::TKInformationsManagerDelegate {
 public:
  explicit RecordingScreen(std::shared_ptr<AnswerJournal> journal = std::make_shared<AnswerJournal>())
      : journal_(std::move(journal)) {}
  void didReceiveInfoFromServer(const tk::ServerReply& reply) override { journal_->replies.push_back(reply); }
  void fetchingLocationsFailedWithError(const fm::Error& error) override {
    journal_->failures.push_back(error);
  }
  void didReceiveLocations(const tk::LocationJsonList& list) override { journal_->locations.push_back(list); }
  void didReceiveFriends(const fm::Value& friends) override { journal_->friends.push_back(friends); }
  AnswerJournal& journal() { return *journal_; }
  const std::shared_ptr<AnswerJournal>& journalRef() const { return journal_; }

 private:
  std::shared_ptr<AnswerJournal> journal_;
};

class ReplyOnlyScreen : public tk::TKInformationsManagerDelegate {
 public:
  explicit ReplyOnlyScreen(std::shared_ptr<AnswerJournal> journal) : journal_(std::move(journal)) {}
  void didReceiveInfoFromServer(const tk::ServerReply& reply) override { journal_->replies.push_back(reply); }

 private:
  std::shared_ptr<AnswerJournal> journal_;
};

// A screen that has its reply applied on an import queue of its own: the import takes a reply
// whose "locations" is a list (counting its elements into `applied`) and refuses any other.
class ImportingScreen : public tk::TKInformationsManagerDelegate {
 public:
  explicit ImportingScreen(std::shared_ptr<AnswerJournal> journal) : journal_(std::move(journal)) {}
  std::optional<tk::ReplyImport> replyImport() override {
    std::shared_ptr<AnswerJournal> journal = journal_;
    std::shared_ptr<std::atomic<std::size_t>> applied = applied_;
    return tk::ReplyImport{fm::dispatch::serial("com.trelvik.friendsFetcher"),
                           [journal, applied](const tk::ServerReply& reply) -> fm::Status {
                             // The journal is the main thread's until the answer: only this
                             // import's own entry is written here, before the answer is posted.
                             journal->appliedOnMain.push_back(fm::dispatch::runloop::onMainThread());
                             if (!reply["locations"].isList()) return fm::Error{"test", 1, "no places"};
                             applied->fetch_add(reply["locations"].count());
                             return fm::Ok{};
                           }};
  }
  void didImportInfoFromServer() override {
    ++journal_->imported;
    journal_->answeredOnMain.push_back(fm::dispatch::runloop::onMainThread());
  }
  void didReceiveInfoFromServer(const tk::ServerReply& reply) override { journal_->replies.push_back(reply); }
  void fetchingLocationsFailedWithError(const fm::Error& error) override {
    journal_->failures.push_back(error);
    journal_->answeredOnMain.push_back(fm::dispatch::runloop::onMainThread());
  }
  std::size_t applied() const { return applied_->load(); }

 private:
  std::shared_ptr<AnswerJournal> journal_;
  std::shared_ptr<std::atomic<std::size_t>> applied_ = std::make_shared<std::atomic<std::size_t>>(0);
};

// Starts a request the way every screen does, and lets go of the pair at once.
inline void startRequest(const std::shared_ptr<tk::TKInformationsManagerDelegate>& screen, int type,
                         fm::Value userInfo = fm::Value()) {
  auto manager = std::make_shared<tk::TKInformationsManager>();
  auto communicator = std::make_shared<tk::TKCommunicator>();
  manager->setCommunicator(communicator);
  communicator->setDelegate(manager);
  manager->setDelegate(screen);
  if (!userInfo.isAbsent()) communicator->setUserInfo(userInfo);
  manager->customRequest(type);
}

}  // namespace fm::testing
