// The account menu's header and rows, as the booted application shows them against the
// reference server: the header frames a missing picture and keeps the greeting clear of it; a
// row that is off is never left highlighted.

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/state/codes.h"
#include "platform/render/renderer.h"
#include "platform/ui/navigation_controller.h"
#include "tests/account/account_support.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

class SignedInStateTest : public ScenarioTest {
 protected:
  // What an e-mail sign-up leaves on the phone: visiting, counted as signed in, no member record.
  static void presetVisitor() {
    ZPTManager& state = ZPTManager::sharedManager();
    state.changeIsJustVisitingTo(true);
    state.changeLoginStatusTo(LoginStatus::SignedIn);
    state.changeUpdateDateFor(UpdateKind::VisitingStart, fm::Date::now());
  }
  static std::shared_ptr<TKMyAccountSideMenuProfileView> header() { return accountMenu()->userAccountView(); }
};

// The header of a member without a picture: the empty frame the members list shows, not a black
// square, and a greeting that keeps a gap from it however long the name.
TEST_F(SignedInStateTest, AMissingPictureIsAnEmptyFrameAndTheGreetingKeepsClearOfIt) {
  presetSignedIn("mihai.georgescu@example.com", kSeedPassword);  // "profile_image": ""
  boot();
  RUN("wait 1");
  RUN("drawer right");
  RUN("wait 1");
  RUN("idle");
  auto dump = run("screen");
  ASSERT_TRUE(dump.ok());
  EXPECT_NE(dump->find("TKMyAccountSideMenuProfileView (0,0 270x64)\n"
                       "          ImageView (10,24 35x35) image 60x60\n"
                       "          ImageView (10,24 35x35)\n"
                       "          Label (53,20 197x44) \"Salut, mihaigeorgescu!\"\n"),
            std::string::npos)
      << *dump;

  const double scale = 2;
  auto near = [](const std::uint8_t* px, int r, int g, int b) {
    return std::abs(px[0] - r) <= 8 && std::abs(px[1] - g) <= 8 && std::abs(px[2] - b) <= 8;
  };
  // Inside the frame: its light fill, nothing black.
  fm::render::Bitmap shot = fm::render::renderView(*header(), scale);
  const std::uint8_t* inside =
      shot.at(static_cast<int>((10 + 17.5) * scale), static_cast<int>((24 + 17.5) * scale));
  EXPECT_TRUE(near(inside, 0xe3, 0xec, 0xec))
      << int(inside[0]) << "," << int(inside[1]) << "," << int(inside[2]);

  // A name longer than the header: the strip between the picture and the greeting stays the
  // header's own colour from top to bottom.
  ZPTManager::sharedManager().setInfoUser(fm::Value::list({fm::Value::dict(
      {{"id", 5}, {"username", "mihaialexandrugeorgescupescarulbatran"}, {"profile_image", ""}})}));
  header()->redrawTexts();
  shot = fm::render::renderView(*header(), scale);
  int written = 0;
  for (int y = static_cast<int>(20 * scale); y < static_cast<int>(64 * scale); ++y)
    for (int x = static_cast<int>(46 * scale); x < static_cast<int>(53 * scale); ++x)
      if (!near(shot.at(x, y), 0x04, 0x2e, 0x37)) ++written;
  EXPECT_EQ(written, 0) << "the greeting runs into the picture";
}

// While visiting, the rows of the member's own pages are off: a tap that lands on one selects
// nothing, so nothing stays highlighted; a row that is on opens its page and is not left
// highlighted either.
TEST_F(SignedInStateTest, ARowThatIsOffIsNeverLeftHighlighted) {
  presetVisitor();
  boot();
  RUN("wait 1");
  RUN("alert Continuă");
  RUN("drawer right");
  RUN("wait 1");
  auto table = accountMenu()->tableView();
  for (int row = 0; row <= 2; ++row) {
    SCOPED_TRACE(row);
    table->userTappedRow({0, row});
    RUN("idle");
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    EXPECT_FALSE(table->cellForRow({0, row})->isSelected());
    EXPECT_FALSE(presentedOverApplication());
  }
  auto dump = run("screen");
  ASSERT_TRUE(dump.ok());
  EXPECT_EQ(dump->find("TKSideMenuTableCell (0,64 270x44) selected"), std::string::npos);
  EXPECT_EQ(dump->find("TKSideMenuTableCell (0,108 270x44) selected"), std::string::npos);

  RUN("row 0 3");
  RUN("wait 1");
  ASSERT_TRUE(presentedOverApplication());
  RUN("tap @back-arrow");
  RUN("wait 1");
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
}

}  // namespace
}  // namespace tk::testing
