/*
 * Tests that declared interface resources load into view trees with the expected frames, tags and
 * properties, and that their outlets and actions connect to the right object. `declareSignIn` and
 * `declareNoteCell` register named resources through `declareOnce`. Each test then loads one,
 * either through a view controller's `view()` or through `loadInterface` with no owner, and
 * inspects the result. Console lines are checked through `logHas` and `log::captured`, so the
 * tests also pin down which failures are reported and which are silent.
 */
#include "platform/ui/layout.h"

#include "tests/ui/ui_test_support.h"

namespace fm::ui::testing {
namespace {

using namespace fm::ui::layout;

// A screen whose resource binds outlets of three forms and two kinds of action.
class SignInScreen : public ViewController {
 public:
  using ViewController::ViewController;
  // Outlet bound straight to a shared_ptr member; the test expects it to be the same object as the
  // tag-212 view in the tree.
  std::shared_ptr<TextField> emailField;
  // Outlet held weakly; the test reads it through lock() while the screen and its view are alive.
  std::weak_ptr<Label> caption;
  std::shared_ptr<Button> sendButton;
  int sent = 0;
  std::string lastSender;
  // Setter-form outlet: the resource names this method, not the field.
  void setSendButton(std::shared_ptr<Button> b) { sendButton = std::move(b); }
  void send() { ++sent; }
  // Action form that receives the sender; it records the sender's text so a test can tell which
  // button fired.
  void cancelPressed(Control& sender) { lastSender = sender.text(); }
};

// A cell whose resource connects the labels to the cell itself (no owner at all).
class NoteCell : public View {
 public:
  // Filled from the cell itself, because the resource is loaded with no owner.
  std::shared_ptr<Label> titleLabel;
  int toggles = 0;
  void toggle() { ++toggles; }
};

// The builder lambda runs only for the first declaration of a name. Frames are relative to the
// parent, so the send button at (20, 10) inside the tag-9 view at (0, 200) lands at (20, 210) in
// the window.
void declareSignIn() {
  declareOnce("LayoutSignIn", [] {
    using Owner = SignInScreen;
    // Outlets and actions name members of `SignInScreen`, so only an owner of that class can
    // receive them.
    return items(
        view<View>({0, 0, 320, 568})
            .background(colors::white())
            .children(
                view<Label>({20, 40, 280, 20}).text("Intră în cont").tag(7).outlet(&Owner::caption),
                view<TextField>({20, 80, 280, 40}).placeholder("E-mail").tag(212).outlet(&Owner::emailField),
                view<View>({0, 200, 320, 100})
                    .tag(9)
                    .children(
                        view<Button>({20, 10, 130, 44})
                            .title("Trimite")
                            .outlet(&Owner::setSendButton)
                            .action(&Owner::send),
                        view<Button>({170, 10, 130, 44}).title("Renunță").action(&Owner::cancelPressed))));
  });
}

void declareNoteCell() {
  declareOnce("LayoutNoteCell", [] {
    // Two top-level items, the cell and a plain `InterfaceObject`, so the connections must find
    // the `NoteCell` among them.
    return items(view<NoteCell>({0, 0, 320, 44})
                     .children(view<Label>({10, 0, 200, 44}).text("Notă").outlet(&NoteCell::titleLabel),
                               view<Button>({250, 0, 60, 44}).title("Bifă").action(&NoteCell::toggle)),
                 object<InterfaceObject>());
  });
}

class LayoutTest : public PhoneTest {};

TEST_F(LayoutTest, ADeclaredScreenHasItsFramesTagsOutletsAndActions) {
  declareSignIn();
  // The screen is built from the resource name; calling `view()` is what loads it and fills the
  // outlets.
  auto screen = std::make_shared<SignInScreen>("LayoutSignIn");
  auto w = showWindow(screen);
  auto root = screen->view();
  EXPECT_EQ(root->frame(), (Rect{0, 0, 320, 568}));
  ASSERT_NE(screen->emailField, nullptr);
  EXPECT_EQ(screen->emailField->placeholder(), "E-mail");
  // The same pointer comes back, so the outlet refers to the view in the tree.
  EXPECT_EQ(root->viewWithTag(212), screen->emailField);
  ASSERT_NE(screen->caption.lock(), nullptr);
  EXPECT_EQ(screen->caption.lock()->text(), "Intră în cont");
  ASSERT_NE(screen->sendButton, nullptr);
  EXPECT_EQ(screen->sendButton->superview(), root->viewWithTag(9).get());
  // The y of 210 is the container's 200 plus the button's 10; x stays 20 because the container
  // sits at x 0.
  EXPECT_EQ(screen->sendButton->frameInWindow(), (Rect{20, 210, 130, 44}));

  // `tapAt` returns the view that was hit; a tap at the button's centre must reach it and fire
  // `send` once.
  EXPECT_EQ(w->tapAt(centreOf(*screen->sendButton)), screen->sendButton);
  EXPECT_EQ(screen->sent, 1);
  // The cancel button has neither outlet nor tag, so it is found by its text.
  auto cancel = findView(root, [](const View& v) { return v.text() == "Renunță"; });
  ASSERT_NE(cancel, nullptr);
  w->tapAt(centreOf(*cancel));
  EXPECT_EQ(screen->lastSender, "Renunță");
  // A controller of the right class loads without any console line about the resource.
  EXPECT_FALSE(logHas("LayoutSignIn"));
}

TEST_F(LayoutTest, ActionsHoldTheirTargetWeakly) {
  declareSignIn();
  auto screen = std::make_shared<SignInScreen>("LayoutSignIn");
  // The comma operator calls `view()` only to load the resource, then takes the outlet; `button`
  // keeps its own strong reference.
  auto button = (screen->view(), screen->sendButton);
  std::weak_ptr<SignInScreen> gone = screen;
  // Dropping the only strong reference must destroy the screen, which shows the button's action
  // does not keep its target alive.
  screen.reset();
  EXPECT_TRUE(gone.expired());
  button->sendActions(ControlEvent::TouchUpInside);  // must not reach a destroyed screen
}

TEST_F(LayoutTest, ConnectionsWithoutTheOwnersClassGoToATopLevelObjectOfIt) {
  declareNoteCell();
  // With a null owner, connections to `NoteCell` go to the `NoteCell` among the top-level objects.
  auto objects = loadInterface("LayoutNoteCell", nullptr);
  ASSERT_TRUE(objects.has_value());
  ASSERT_EQ(objects->size(), 2u);
  auto cell = firstOfType<NoteCell>(*objects);
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->titleLabel, nullptr);
  EXPECT_EQ(cell->titleLabel->text(), "Notă");
  // Subview 1 is the button, so subviews keep their declaration order.
  auto button = std::dynamic_pointer_cast<Button>(cell->subviews().at(1));
  button->sendActions(ControlEvent::TouchUpInside);
  EXPECT_EQ(cell->toggles, 1);
  EXPECT_TRUE(log::captured().empty());
}

TEST_F(LayoutTest, AnOwnerOfAnotherClassLeavesItsConnectionsOutWithAConsoleLine) {
  declareSignIn();
  // A plain `ViewController` is not a `SignInScreen`: the tree still loads, but the connections
  // are dropped with a console line.
  auto stranger = std::make_shared<ViewController>("LayoutSignIn");
  EXPECT_NE(stranger->view()->viewWithTag(212), nullptr);
  EXPECT_TRUE(logHas("Interface resource \"LayoutSignIn\": an outlet has no object of its class to go to"));
  // Without an owner nothing is said: the owner's connections are left out on purpose.
  log::clearCaptured();
  EXPECT_TRUE(loadInterface("LayoutSignIn", nullptr).has_value());
  EXPECT_TRUE(log::captured().empty());
}

TEST_F(LayoutTest, DeclaringTwiceKeepsTheFirstAndAMissingResourceIsAConsoleError) {
  declareSignIn();
  bool ran = false;
  // A second declaration under a taken name is ignored, so this lambda must never run.
  declareOnce("LayoutSignIn", [&] {
    ran = true;
    return items();
  });
  EXPECT_FALSE(ran);
  // With a missing resource, `view()` still returns a view, and the miss is logged.
  auto screen = std::make_shared<SignInScreen>("LayoutMissing");
  EXPECT_NE(screen->view(), nullptr);
  EXPECT_TRUE(logHas("Interface resource \"LayoutMissing\" not found"));
}

TEST_F(LayoutTest, EveryShorthandSetsItsProperty) {
  // Declared inline, since only this test uses it.
  declareOnce("LayoutShorthands", [] {
    return items(
        view<View>({0, 0, 320, 480})
            .background(colors::gray())
            .autoresizing(autoresizing::FlexibleWidth)
            .children(
                view<Label>({0, 0, 100, 20})
                    .text("Județ")
                    .font(Font::boldSystem(15))
                    .textColor(colors::red())
                    .alpha(0.5)
                    .tag(1),
                view<Button>({0, 30, 100, 20}, ButtonType::System)
                    .title("Salvează")
                    .title("Salvat", control_state::Selected)
                    .image("lipsă")
                    .tag(2),
                view<ImageView>({0, 60, 100, 20}).image("lipsă").contentMode(ContentMode::Center).tag(3),
                view<TextView>({0, 90, 100, 50}).text("Comentariu").hidden().tag(4),
                view<View>({0, 150, 10, 10}).interaction(false).tag(5),
                view<TextField>({0, 170, 100, 30})
                    .placeholder("Nume")
                    .set([](TextField& f) { f.setSecureTextEntry(true); })
                    .tag(6)));
  });
  auto objects = loadInterface("LayoutShorthands", nullptr);
  ASSERT_TRUE(objects.has_value());
  auto root = firstOfType<View>(*objects);
  EXPECT_EQ(root->backgroundColor(), colors::gray());
  EXPECT_EQ(root->autoresizingMask(), autoresizing::FlexibleWidth);
  auto label = std::dynamic_pointer_cast<Label>(root->viewWithTag(1));
  EXPECT_EQ(label->text(), "Județ");
  EXPECT_EQ(label->font(), Font::boldSystem(15));
  EXPECT_EQ(label->textColor(), colors::red());
  EXPECT_EQ(label->alpha(), 0.5);
  auto button = std::dynamic_pointer_cast<Button>(root->viewWithTag(2));
  EXPECT_EQ(button->buttonType(), ButtonType::System);
  EXPECT_EQ(button->title(), "Salvează");
  EXPECT_EQ(button->title(control_state::Selected), "Salvat");
  EXPECT_EQ(std::dynamic_pointer_cast<ImageView>(root->viewWithTag(3))->contentMode(), ContentMode::Center);
  EXPECT_TRUE(root->viewWithTag(4)->isHidden());
  EXPECT_EQ(std::dynamic_pointer_cast<TextView>(root->viewWithTag(4))->text(), "Comentariu");
  EXPECT_FALSE(root->viewWithTag(5)->isUserInteractionEnabled());
  auto field = std::dynamic_pointer_cast<TextField>(root->viewWithTag(6));
  EXPECT_EQ(field->placeholder(), "Nume");
  EXPECT_TRUE(field->isSecureTextEntry());
}

}  // namespace
}  // namespace fm::ui::testing
