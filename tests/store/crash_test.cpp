// A process killed in the middle of an import leaves a store that opens, with every record that
// was saved whole.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/store/location_record.h"
#include "core/store/tk_core_data.h"
#include "core/unarchive/unarchiver.h"
#include "platform/store/context.h"
#include "store_test_support.h"

namespace {

using fm::Value;

constexpr int kElements = 5000;
constexpr int kKillAfter = 1500;

Value item(int id) {
  const std::string n = std::to_string(id);
  return Value::dict({
      {"id", Value(id)},
      {"name", Value("Loc " + n)},
      {"type_name", Value("Balti")},
      {"gps_lat", Value("44." + n)},
      {"zoom", Value(id % 12)},
      {"views", Value(id * 3)},
      {"informatii_generale", Value(std::string(200, 'a') + n)},
      {"informatii_specifice",
       Value::dict({{"Judet", Value("Judet " + n)}, {"Pescuit din barca", Value("Da " + n)}})},
      {"images", Value::list({Value(n + "_a.png"), Value(n + "_b.png")})},
      {"last_comments", Value::list({Value::dict({{"comment", Value("Comentariu " + n)}})})},
  });
}

std::string integrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return answer;
}

TEST(CrashTest, AKilledImportLeavesEveryCommittedRecordWhole) {
  fm::log::setEcho(false);
  storetest::ScratchDir docs;
  int reports[2];
  ASSERT_EQ(::pipe(reports), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(reports[0]);
    tk::StoreStack::setShared(std::make_shared<tk::StoreStack>(docs.path(), ""));
    for (int id = 1; id <= kElements; ++id) {
      tk::TKCoreData::updateLocation(tk::locationRecordFromReplyItem(item(id)));
      // Saved by now: tell the parent.
      if (::write(reports[1], &id, sizeof id) != sizeof id) ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(reports[1]);
  int saved = 0, next = 0;
  while (saved < kKillAfter && ::read(reports[0], &next, sizeof next) == sizeof next) saved = next;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  while (::read(reports[0], &next, sizeof next) == sizeof next) saved = next;
  ::close(reports[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it could be killed";
  ASSERT_GE(saved, kKillAfter);

  auto stack = std::make_shared<tk::StoreStack>(docs.path(), "");
  auto context = stack->managedObjectContext();
  ASSERT_FALSE(stack->isWorkingInMemory());
  EXPECT_EQ(integrityCheck(stack->storePath()), "ok");
  auto all = context->fetchObjects(fm::store::FetchRequest::all("TKLocation").sortedBy("id"));
  ASSERT_TRUE(all.ok());
  // Every reported save is there; at most the one in flight when the kill came is beyond it.
  ASSERT_GE(static_cast<int>(all->size()), saved);
  ASSERT_LE(static_cast<int>(all->size()), saved + 1);
  for (std::size_t i = 0; i < all->size(); ++i) {
    const int id = static_cast<int>(i) + 1;
    const std::string n = std::to_string(id);
    const auto& p = all->at(i);
    ASSERT_EQ(p->valueForKey("id"), Value(id));
    EXPECT_EQ(p->valueForKey("name"), Value("Loc " + n));
    EXPECT_EQ(p->valueForKey("gps_lat"), Value("44." + n));
    EXPECT_EQ(p->valueForKey("zoom_level"), Value(id % 12));
    EXPECT_EQ(p->valueForKey("views"), Value(id * 3));
    EXPECT_EQ(p->valueForKey("informatii_generale"), Value(std::string(200, 'a') + n));
    EXPECT_EQ(p->valueForKey("judet"), Value("Judet " + n));
    EXPECT_EQ(p->valueForKey("pescuitDinBarca"), Value("Da " + n));
    EXPECT_EQ(tk::unarchiveToArray(p->valueForKey("images")),
              Value::list({Value(n + "_a.png"), Value(n + "_b.png")}));
    EXPECT_EQ(tk::unarchiveToArray(p->valueForKey("last_comments")).count(), 1u);
  }
}

}  // namespace
