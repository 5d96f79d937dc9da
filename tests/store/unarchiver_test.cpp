// Stored lists read back from their archives.

#include "core/unarchive/unarchiver.h"
#include "platform/foundation/archive.h"
#include "store_test_support.h"

namespace {

using fm::Value;

TEST(UnarchiverTest, GivesEachReaderANewListOfItsOwn) {
  Value data(fm::archive::archiveList(Value::newList()));
  Value first = tk::unarchiveToArray(data);
  ASSERT_TRUE(first.isList());
  EXPECT_EQ(first.count(), 0u);
  first.append(Value("added"));
  EXPECT_EQ(tk::unarchiveToArray(data).count(), 0u);

  Value list = Value::list({Value(1), Value("doi"), Value::dict({{"k", Value::list({Value(3)})}})});
  Value back = tk::unarchiveToArray(Value(fm::archive::archiveList(list)));
  EXPECT_EQ(back, list);
  back.at(2)["k"].append(Value(4));
  EXPECT_EQ(tk::unarchiveToArray(Value(fm::archive::archiveList(list))), list);
}

TEST(UnarchiverTest, AnythingThatDoesNotDecodeGivesAnEmptyList) {
  for (const Value& bad :
       {Value(fm::Bytes{1, 2, 3}), Value(fm::Bytes{}), Value("text"), Value(), Value::null()}) {
    Value out = tk::unarchiveToArray(bad);
    EXPECT_TRUE(out.isList()) << bad.description();
    EXPECT_EQ(out.count(), 0u) << bad.description();
  }
}

}  // namespace
