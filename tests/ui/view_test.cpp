#include "tests/ui/ui_test_support.h"

namespace fm::ui::testing {
namespace {

class ViewTest : public PhoneTest {};

TEST_F(ViewTest, SubviewsKeepAddOrderAndMoveBetweenParents) {
  auto a = std::make_shared<View>(), b = std::make_shared<View>();
  auto logo = std::make_shared<View>(), cork = std::make_shared<View>(), caption = std::make_shared<View>();
  a->addSubview(logo);
  a->addSubview(cork);
  a->addSubview(caption);
  ASSERT_EQ(a->subviews(), (std::vector<ViewRef>{logo, cork, caption}));
  a->addSubview(logo);  // re-adding brings it to the top
  EXPECT_EQ(a->subviews(), (std::vector<ViewRef>{cork, caption, logo}));
  b->addSubview(cork);
  EXPECT_EQ(a->subviews(), (std::vector<ViewRef>{caption, logo}));
  EXPECT_EQ(cork->superview(), b.get());
  a->removeAllSubviews();
  EXPECT_TRUE(a->subviews().empty());
  EXPECT_EQ(logo->superview(), nullptr);
  // A view cannot become its own ancestor.
  cork->addSubview(b);
  EXPECT_EQ(b->superview(), nullptr);
}

TEST_F(ViewTest, SuperviewLinkIsClearedWhenTheParentGoes) {
  auto child = std::make_shared<View>();
  {
    auto parent = std::make_shared<View>();
    parent->addSubview(child);
  }
  EXPECT_EQ(child->superview(), nullptr);
  EXPECT_EQ(child->window(), nullptr);
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstIncludingItself) {
  auto root = std::make_shared<View>();
  root->setTag(1);
  auto form = std::make_shared<View>();
  auto field = std::make_shared<TextField>();
  field->setTag(212);
  auto deep = std::make_shared<View>();
  deep->setTag(121);
  form->addSubview(field);
  form->addSubview(deep);
  root->addSubview(form);
  auto second = std::make_shared<View>();
  second->setTag(212);
  root->addSubview(second);
  EXPECT_EQ(root->viewWithTag(1), root);
  EXPECT_EQ(root->viewWithTag(212), field);  // the first in subview order wins
  EXPECT_EQ(root->viewWithTag(121), deep);
  EXPECT_EQ(root->viewWithTag(999), nullptr);
}

TEST_F(ViewTest, ConvertRectFollowsFramesAndScrollOffsets) {
  auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
  auto scroll = std::make_shared<ScrollView>(Rect{7, 64, 306, 400});
  scroll->setContentSize({306, 634});
  auto field = std::make_shared<TextField>(Rect{10, 300, 200, 30});
  root->addSubview(scroll);
  scroll->addSubview(field);
  EXPECT_EQ(field->convertRect(field->bounds(), scroll.get()), (Rect{10, 300, 200, 30}));
  EXPECT_EQ(field->convertRect(field->bounds(), nullptr), (Rect{17, 364, 200, 30}));
  scroll->setContentOffset({0, 100});
  EXPECT_EQ(field->convertRect(field->bounds(), nullptr), (Rect{17, 264, 200, 30}));
  EXPECT_EQ(root->convertRectFrom(Rect{0, 0, 5, 5}, field.get()), (Rect{17, 264, 5, 5}));
  EXPECT_EQ(field->convertPointFrom(Point{17, 264}, nullptr), (Point{0, 0}));
}

TEST_F(ViewTest, AutoresizingMaskMovesAndStretchesSubviews) {
  struct Case {
    int mask;
    Rect expected;
  } cases[] = {
      {autoresizing::None, {10, 20, 100, 50}},
      // Flexible right margin and flexible top margin (12): pinned to the left and bottom.
      {autoresizing::FlexibleRightMargin | autoresizing::FlexibleTopMargin, {10, 120, 100, 50}},
      {autoresizing::FlexibleWidth | autoresizing::FlexibleHeight, {10, 20, 200, 150}},
      {autoresizing::FlexibleLeftMargin, {110, 20, 100, 50}},
  };
  for (const auto& c : cases) {
    auto parent = std::make_shared<View>(Rect{0, 0, 200, 100});
    auto child = std::make_shared<View>(Rect{10, 20, 100, 50});
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame({0, 0, 300, 200});
    EXPECT_EQ(child->frame(), c.expected) << "mask " << c.mask;
  }
}

TEST_F(ViewTest, HitTestSkipsHiddenTransparentAndNonInteractiveViews) {
  auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
  auto under = std::make_shared<Button>(Rect{0, 0, 100, 100});
  auto over = std::make_shared<View>(Rect{0, 0, 100, 100});
  root->addSubview(under);
  root->addSubview(over);
  EXPECT_EQ(root->hitTest({50, 50}), over);
  over->setHidden(true);
  EXPECT_EQ(root->hitTest({50, 50}), under);
  over->setHidden(false);
  over->setAlpha(0);
  EXPECT_EQ(root->hitTest({50, 50}), under);
  over->setAlpha(1);
  over->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({50, 50}), under);
  // Labels and image views let touches through by default.
  auto label = std::make_shared<Label>(Rect{0, 0, 100, 100});
  root->addSubview(label);
  EXPECT_EQ(root->hitTest({50, 50}), under);
  // A subview sticking out of its parent is not hit outside the parent.
  auto small = std::make_shared<View>(Rect{200, 200, 10, 10});
  auto outside = std::make_shared<Button>(Rect{20, 20, 50, 50});
  small->addSubview(outside);
  root->addSubview(small);
  EXPECT_EQ(root->hitTest({230, 230}), root);
  EXPECT_EQ(root->hitTest({1000, 10}), nullptr);
}

TEST_F(ViewTest, TapRecogniserOnAncestorEndsEditingButButtonsKeepTheirTaps) {
  auto screen = std::make_shared<ViewController>();
  auto w = showWindow(screen);
  auto view = screen->view();
  auto field = std::make_shared<TextField>(Rect{10, 100, 200, 30});
  auto button = std::make_shared<Button>(Rect{10, 200, 100, 40});
  int presses = 0, dismissals = 0;
  button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++presses; });
  view->addSubview(field);
  view->addSubview(button);
  view->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](TapGestureRecognizer& r) {
    ++dismissals;
    r.view()->endEditing(true);
  }));
  ASSERT_TRUE(field->becomeFirstResponder());
  w->tapAt({300, 300});  // above the keyboard
  EXPECT_EQ(dismissals, 1);
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(w->keyboard().shown);
  w->tapAt(centreOf(*button));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(dismissals, 1);
}

class FieldDelegate : public TextFieldDelegate {
 public:
  bool allowBegin = true;
  std::vector<std::string> calls;
  bool textFieldShouldBeginEditing(TextField&) override {
    calls.push_back("should");
    return allowBegin;
  }
  void textFieldDidBeginEditing(TextField& f) override {
    calls.push_back("began:" + std::to_string(f.tag()));
  }
  void textFieldDidEndEditing(TextField& f) override { calls.push_back("ended:" + std::to_string(f.tag())); }
};

TEST_F(ViewTest, FirstResponderDrivesTheKeyboardWithAccessoryAndInputView) {
  auto screen = std::make_shared<ViewController>();
  auto w = showWindow(screen);
  auto delegate = std::make_shared<FieldDelegate>();
  auto name = std::make_shared<TextField>(Rect{10, 100, 200, 30});
  name->setTag(1);
  name->setDelegate(delegate);
  auto toolbar = std::make_shared<Toolbar>();
  name->setInputAccessoryView(toolbar);
  auto kind = std::make_shared<TextField>(Rect{10, 150, 200, 30});
  kind->setTag(2);
  kind->setDelegate(delegate);
  auto picker = std::make_shared<PickerView>();
  kind->setInputView(picker);
  kind->setInputAccessoryView(toolbar);
  screen->view()->addSubview(name);
  screen->view()->addSubview(kind);

  // Not in a window: no first responder, no keyboard.
  auto loose = std::make_shared<TextField>();
  EXPECT_FALSE(loose->becomeFirstResponder());

  w->tapAt(centreOf(*name));
  EXPECT_TRUE(name->isFirstResponder());
  EXPECT_TRUE(w->keyboard().shown);
  EXPECT_EQ(w->keyboard().inputView, nullptr);
  EXPECT_EQ(w->keyboard().frame, (Rect{0, 568 - 216, 320, 216}));
  EXPECT_EQ(w->keyboard().accessoryFrame, (Rect{0, 568 - 216 - 44, 320, 44}));
  EXPECT_EQ(toolbar->window(), w.get());

  // An input view set while editing shows once the responder reloads its input views.
  auto other = std::make_shared<PickerView>();
  name->setInputView(other);
  EXPECT_EQ(w->keyboard().inputView, nullptr);
  name->reloadInputViews();
  EXPECT_EQ(w->keyboard().inputView, other);
  name->setInputView(nullptr);
  name->reloadInputViews();

  ASSERT_TRUE(kind->becomeFirstResponder());
  EXPECT_EQ(w->keyboard().inputView, picker);
  EXPECT_EQ(other->superview(), nullptr);
  EXPECT_EQ(picker->window(), w.get());
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should", "began:1", "ended:1", "should", "began:2"}));

  // Ending editing on the screen's view resigns whichever field is editing.
  screen->view()->endEditing(true);
  EXPECT_FALSE(w->keyboard().shown);
  EXPECT_EQ(picker->superview(), nullptr);
  EXPECT_EQ(toolbar->superview(), nullptr);

  // A delegate that declines keeps the keyboard down.
  delegate->allowBegin = false;
  EXPECT_FALSE(name->becomeFirstResponder());
  EXPECT_FALSE(w->keyboard().shown);
}

TEST_F(ViewTest, RemovingTheEditingFieldTakesTheKeyboardAway) {
  auto screen = std::make_shared<ViewController>();
  auto w = showWindow(screen);
  auto field = std::make_shared<TextField>(Rect{10, 100, 200, 30});
  screen->view()->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  field->removeFromSuperview();
  EXPECT_EQ(w->firstResponder(), nullptr);
  EXPECT_FALSE(w->keyboard().shown);
}

TEST_F(ViewTest, AssociatedValuesAreKeptPerViewAndCanBeCleared) {
  auto v = std::make_shared<ImageView>();
  v->setAssociatedValue("imageURL", Value("http://example.test/a.jpg"));
  EXPECT_EQ(v->associatedValue("imageURL").text(), "http://example.test/a.jpg");
  v->setAssociatedValue("imageURL", Value());
  EXPECT_TRUE(v->associatedValue("imageURL").isAbsent());
}

}  // namespace
}  // namespace fm::ui::testing
