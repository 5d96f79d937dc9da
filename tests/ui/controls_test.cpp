#include "tests/ui/ui_test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace fm::ui::testing {
namespace {

class ControlsTest : public PhoneTest {
 protected:
  void SetUp() override {
    PhoneTest::SetUp();
    screen = std::make_shared<ViewController>();
    w = showWindow(screen);
  }
  std::shared_ptr<ViewController> screen;
  std::shared_ptr<Window> w;
};

TEST_F(ControlsTest, TypingGoesThroughTheDelegateAndSecureFieldsShowDots) {
  struct OnlyDigits : TextFieldDelegate {
    bool textFieldShouldChangeCharacters(TextField&, std::size_t, std::size_t,
                                         const std::string& r) override {
      return r.find_first_not_of("0123456789") == std::string::npos;
    }
  };
  auto delegate = std::make_shared<OnlyDigits>();
  auto field = std::make_shared<TextField>(Rect{0, 100, 200, 30});
  int changes = 0;
  field->addAction(ControlEvent::EditingChanged, [&](Control&) { ++changes; });
  field->setDelegate(delegate);
  EXPECT_TRUE(field->insertText("12"));
  EXPECT_FALSE(field->insertText("ab"));
  EXPECT_EQ(field->value(), "12");
  field->deleteBackward();
  EXPECT_EQ(field->value(), "1");
  EXPECT_EQ(changes, 2);

  auto password = std::make_shared<TextField>();
  password->setSecureTextEntry(true);
  password->insertText("parolă");
  EXPECT_EQ(password->value(), "parolă");
  EXPECT_EQ(password->text(), "••••••");
  password->deleteBackward();  // one character, not one byte
  EXPECT_EQ(password->value(), "parol");
  password->setPlaceholder("Parola");
  password->setText("");
  EXPECT_EQ(password->text(), "");
  EXPECT_EQ(password->placeholder(), "Parola");
}

TEST_F(ControlsTest, DisabledControlsSwallowTapsWithoutActing) {
  auto button = std::make_shared<Button>(Rect{0, 100, 100, 40});
  int presses = 0;
  button->addAction(ControlEvent::TouchUpInside, [&](Control& sender) { presses += sender.tag() == 7; });
  button->setTag(7);
  screen->view()->addSubview(button);
  w->tapAt(centreOf(*button));
  button->setEnabled(false);
  w->tapAt(centreOf(*button));
  EXPECT_EQ(presses, 1);
}

TEST_F(ControlsTest, ButtonFallsBackToTheNormalStateAndSizesFromItsImage) {
  auto normal = Image::filled({40, 20}, 2, 255, 0, 0);
  auto selected = Image::filled({40, 20}, 2, 0, 255, 0);
  auto b = std::make_shared<Button>();
  b->setImage(normal);
  b->setImage(selected, control_state::Selected);
  b->setTitle("Deconectare");
  EXPECT_EQ(b->currentImage(), normal);
  b->setSelected(true);
  EXPECT_EQ(b->currentImage(), selected);
  EXPECT_EQ(b->currentTitle(), "Deconectare");  // selected has no title of its own
  b->setEnabled(false);
  EXPECT_EQ(b->currentImage(), selected);
  auto plain = std::make_shared<Button>();
  plain->setBackgroundImage(normal);
  plain->sizeToFit();
  EXPECT_EQ(plain->frame().size, (Size{40, 20}));
}

TEST_F(ControlsTest, MomentarySegmentedControlReportsTheSegmentThenForgetsIt) {
  auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"Precedentul", "Următorul"});
  seg->setMomentary(true);
  seg->setFrame({0, 0, 200, 30});
  std::vector<int> seen;
  seg->addAction(ControlEvent::ValueChanged, [&](Control& c) {
    seen.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex());
  });
  seg->tapSegment(1);
  seg->tapSegment(1);
  EXPECT_TRUE(seg->handleTap({10, 10}));
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
  EXPECT_EQ(seg->text(), "Precedentul|Următorul");
}

TEST_F(ControlsTest, ToolbarLaysItemsOutAroundAFlexibleSpaceAndPressesThem) {
  std::vector<std::string> pressed;
  auto toolbar = std::make_shared<Toolbar>();
  auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"Precedentul", "Următorul"});
  seg->setFrame({0, 0, 150, 30});
  toolbar->setItems({std::make_shared<BarButtonItem>(seg), BarButtonItem::flexibleSpace(),
                     std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [&](BarButtonItem& i) {
                       pressed.push_back(i.title());
                     })});
  toolbar->sizeToFit();
  screen->view()->addSubview(toolbar);
  toolbar->setOrigin({0, 300});
  w->layoutIfNeeded();
  auto done = toolbar->viewForItem(toolbar->items()[2].get());
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->text(), "Gata");
  EXPECT_NEAR(done->frame().maxX(), 314, 1e-9);  // pushed to the right edge
  EXPECT_EQ(seg->frame().x(), 6);
  w->tapAt(centreOf(*done));
  EXPECT_EQ(pressed, (std::vector<std::string>{"Gata"}));
}

TEST_F(ControlsTest, SearchBarTypesIntoItsFirstTextFieldWhoseIconCanGo) {
  auto bar = std::make_shared<SearchBar>(Rect{0, 0, 320, 64});
  bar->setPlaceholder("Caută locații");
  auto accessory = std::make_shared<Toolbar>();
  bar->setInputAccessoryView(accessory);
  screen->view()->addSubview(bar);
  std::shared_ptr<TextField> first;
  for (auto& v : bar->subviews())
    if ((first = std::dynamic_pointer_cast<TextField>(v))) break;
  ASSERT_EQ(first, bar->searchField());
  EXPECT_NE(first->leftView(), nullptr);
  first->setLeftView(nullptr);
  w->tapAt(centreOf(*bar));
  EXPECT_TRUE(first->isFirstResponder());
  EXPECT_EQ(w->keyboard().accessoryView, accessory);
  first->insertText("Snagov");
  EXPECT_EQ(bar->text(), "Snagov");
  EXPECT_TRUE(bar->isFirstResponder());
  EXPECT_TRUE(bar->resignFirstResponder());  // "hide the keyboard" asked of the bar itself
  EXPECT_FALSE(w->keyboard().shown);
  EXPECT_TRUE(bar->becomeFirstResponder());
  EXPECT_TRUE(first->isFirstResponder());
}

class Kinds : public PickerViewDataSource, public PickerViewDelegate {
 public:
  std::vector<std::string> titles{"Lac", "Râu", "Baltă"};
  std::vector<int> chosen;
  int numberOfRows(PickerView&, int) override { return static_cast<int>(titles.size()); }
  std::string titleForRow(PickerView&, int row, int) override { return titles[row]; }
  void didSelectRow(PickerView&, int row, int) override { chosen.push_back(row); }
};

TEST_F(ControlsTest, PickerStartsAtItsFirstRowAndReportsChoices) {
  auto kinds = std::make_shared<Kinds>();
  auto picker = std::make_shared<PickerView>();
  picker->setDataSource(kinds);
  picker->setDelegate(kinds);
  EXPECT_EQ(picker->selectedRow(0), 0);
  EXPECT_EQ(picker->text(), "Lac");
  picker->chooseRow(2);
  picker->chooseRow(9);  // no such row
  EXPECT_EQ(kinds->chosen, (std::vector<int>{2}));
  kinds->titles.resize(1);
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRow(0), 0);
  picker->setDataSource(std::weak_ptr<PickerViewDataSource>());
  EXPECT_EQ(picker->selectedRow(0), -1);
}

TEST_F(ControlsTest, WebViewRecordsThePageAndReportsStartThenFinish) {
  struct Listener : WebViewDelegate {
    std::vector<std::string> calls;
    void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { calls.push_back("finish"); }
  };
  auto listener = std::make_shared<Listener>();
  auto web = std::make_shared<WebView>(Rect{0, 0, 320, 568});
  web->setDelegate(listener);
  web->setMediaPlaybackRequiresUserAction(false);
  web->loadHTMLString("<html><body><div id=\"player\"></div></body></html>");
  EXPECT_TRUE(listener->calls.empty());  // nothing is told before the call returns
  EXPECT_TRUE(web->isLoading());
  idle();
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"start", "finish"}));
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(web->loadedHTML(), "<html><body><div id=\"player\"></div></body></html>");
  EXPECT_EQ(web->baseURL(), "");
  // A load stopped before it reported tells nothing.
  listener->calls.clear();
  web->loadRequest("http://www.youtube.com/embed/x");
  web->stopLoading();
  idle();
  EXPECT_TRUE(listener->calls.empty());
}

TEST_F(ControlsTest, AWebViewsFailureReachesItsDelegateAndItsPageIsReadable) {
  struct Listener : WebViewDelegate {
    std::vector<std::string> calls;
    void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { calls.push_back("finish"); }
    void webViewDidFailLoad(WebView&, const Error& e) override { calls.push_back("fail " + e.message); }
  };
  auto listener = std::make_shared<Listener>();
  auto web = std::make_shared<WebView>(Rect{0, 0, 320, 568});
  web->setDelegate(listener);
  EXPECT_FALSE(web->failLoad(Error{"web", 1, "offline"}));  // nothing was asked for
  web->loadHTMLString(
      "<html><head><title>Lacul  &amp; <b>balta</b></title><script>var a = '<p>no</p>';</script></head>"
      "<body style=\"margin:0\"><p>Știucă &lt;mare&gt;</p>\n<div id=\"player\"></div></body></html>",
      "http://127.0.0.1:8080/");
  // Failed while loading: the finish never comes.
  EXPECT_TRUE(web->failLoad(Error{"web", 1, "offline"}));
  idle();
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"fail offline"}));
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(web->baseURL(), "http://127.0.0.1:8080/");
  EXPECT_EQ(web->pageTitle(), "Lacul & balta");
  EXPECT_EQ(web->pageText(), "Știucă <mare>");
  EXPECT_EQ(web->text(), "Lacul & balta");

  // A page without a title shows its first text; a loaded page can still fail (its scripts).
  listener->calls.clear();
  web->loadHTMLString("<body><p>" + std::string(100, 'a') + "ș</p></body>");
  idle();
  EXPECT_EQ(web->text(), std::string(80, 'a') + "…");
  EXPECT_TRUE(web->failLoad(Error{"web", 2, "script"}));
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"start", "finish", "fail script"}));
  web->loadRequest("http://127.0.0.1:8080/v/x");
  EXPECT_EQ(web->text(), "http://127.0.0.1:8080/v/x");
}

TEST_F(ControlsTest, ActivityIndicatorHidesWhenStopped) {
  auto spinner = std::make_shared<ActivityIndicatorView>(Rect{0, 0, 320, 568}, ActivityIndicatorStyle::White);
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  spinner->setHidesWhenStopped(false);
  EXPECT_FALSE(spinner->isHidden());
}

TEST_F(ControlsTest, PagingScrollViewSettlesOnWholePagesWithinItsContent) {
  auto gallery = std::make_shared<ScrollView>(Rect{0, 0, 320, 504});
  gallery->setPagingEnabled(true);
  gallery->setContentSize({320 * 3, 504});
  struct Case {
    double dx;
    double expected;
  } cases[] = {{100, 320}, {30, 640}, {500, 640}, {-10, 320}, {-900, 0}};
  for (const auto& c : cases) {
    gallery->drag(c.dx, 0);
    EXPECT_EQ(gallery->contentOffset().x, c.expected) << "drag " << c.dx;
  }
  gallery->setContentOffset({640, 0}, false);
  gallery->setContentOffset({0, 0}, true);
  EXPECT_TRUE(gallery->isScrollAnimating());
  advance(0.15);
  EXPECT_GT(gallery->presentationContentOffset().x, 0);
  EXPECT_LT(gallery->presentationContentOffset().x, 640);
  advance(0.15);
  EXPECT_FALSE(gallery->isScrollAnimating());
}

// Content or room around it taken away (the keyboard's room below a form, a refresh control's
// above a list, a form back to its own size): an offset the scroll view no longer allows comes
// back to the nearest one it allows, at once and told to the delegate; one it allows stays.
TEST_F(ControlsTest, AnOffsetPastTheContentComesBackWhenTheContentOrItsInsetsShrink) {
  struct Counter : ScrollViewDelegate {
    int scrolled = 0;
    void scrollViewDidScroll(ScrollView&) override { ++scrolled; }
  };
  auto inset = [](EdgeInsets to) { return [to](ScrollView& s) { s.setContentInset(to); }; };
  auto height = [](double to) { return [to](ScrollView& s) { s.setContentSize({320, to}); }; };
  struct Case {
    const char* what;
    EdgeInsets before;
    double offset;
    std::function<void(ScrollView&)> change;
    double expected;
  } cases[] = {
      {"the keyboard's room goes at the end", {0, 0, 260, 0}, 860, inset({0, 0, 0, 0}), 600},
      {"part of the room goes", {0, 0, 260, 0}, 860, inset({0, 0, 100, 0}), 700},
      {"the room goes above the end", {0, 0, 260, 0}, 500, inset({0, 0, 0, 0}), 500},
      {"the room above goes while pulled", {60, 0, 0, 0}, -60, inset({0, 0, 0, 0}), 0},
      {"more room keeps the offset", {0, 0, 0, 0}, 600, inset({0, 0, 260, 0}), 600},
      {"the content shrinks below the offset", {0, 0, 0, 0}, 600, height(634), 234},
      {"the content shrinks under the view", {0, 0, 0, 0}, 600, height(300), 0},
      {"the content shrinks with room below", {0, 0, 260, 0}, 860, height(634), 494},
      {"the content grows", {0, 0, 0, 0}, 600, height(2000), 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = std::make_shared<ScrollView>(Rect{0, 64, 320, 400});
    form->setContentSize({320, 1000});
    screen->view()->addSubview(form);
    form->setContentInset(c.before);
    form->setContentOffset({0, c.offset}, false);
    auto counter = std::make_shared<Counter>();
    form->setScrollDelegate(counter);
    c.change(*form);
    EXPECT_EQ(form->contentOffset().y, c.expected);
    EXPECT_EQ(form->presentationContentOffset().y, c.expected);
    EXPECT_EQ(counter->scrolled, c.expected == c.offset ? 0 : 1);
    form->removeFromSuperview();
  }
}

TEST_F(ControlsTest, LabelsShrinkToFitButNeverGrowAndMeasureThroughTheHook) {
  auto label = std::make_shared<Label>(Rect{0, 0, 100, 20});
  label->setFont(Font("Arial-BoldMT", 16));
  label->setText("Lacul Snagov, Ilfov");  // 19 characters: 152 points in the estimate
  EXPECT_EQ(label->effectiveFont().pointSize(), 16);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(6.0);  // above 1: the smallest size, in points
  EXPECT_LT(label->effectiveFont().pointSize(), 16);
  EXPECT_LE(measureText(label->text(), label->effectiveFont(), 0, LineBreakMode::Clip).width, 100);
  label->setText("Balta Mare de la marginea satului, lângă pădurea de stejar");
  EXPECT_EQ(label->effectiveFont().pointSize(), 6);  // no smaller than 6 points, even if it is cut
  label->setText("Lac");
  EXPECT_EQ(label->effectiveFont().pointSize(), 16);  // fits: never larger than the font
  label->setText("Lacul Snagov, Ilfov");
  label->setMinimumScaleFactor(0.9);
  EXPECT_EQ(label->effectiveFont().pointSize(), 14);
  label->setEnabled(false);
  EXPECT_NE(label->effectiveTextColor(), label->textColor());

  int asked = 0;
  setTextMeasurer([&](const std::string&, const Font& f, double width, LineBreakMode) {
    ++asked;
    return Size{std::min(width, 300.0), f.pointSize() * 3};
  });
  auto multi = std::make_shared<Label>();
  multi->setNumberOfLines(2);
  multi->setText("Adaugă prima fotografie");
  Size s = multi->sizeThatFits({300, 0});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(s.height, std::ceil(2 * Font::system().lineHeight()));  // limited to two lines
}

// Whatever order a layout sets a text view up in, it scrolls exactly to the end of the text as it
// is drawn: the content is measured with the font, width and insets in force at the end.
TEST_F(ControlsTest, ATextViewMeasuresItsContentWithWhatIsInForceAtTheEnd) {
  const std::string text(600, 'a');
  const EdgeInsets wide{20, 12, 30, 12};
  auto expected = [&](const TextView& t) {
    EdgeInsets in = t.textContainerInset();
    double width = t.bounds().width() - in.left - in.right - 2 * TextView::kLinePadding;
    return measureText(text, t.font(), width, LineBreakMode::WordWrap).height + in.top + in.bottom;
  };
  struct Case {
    const char* name;
    std::function<void(TextView&)> setUp;
  };
  const std::vector<Case> cases = {
      {"text, then a larger font", [&](TextView& t) { t.setText(text); t.setFont(Font("Arial", 14)); }},
      {"text, then a smaller font", [&](TextView& t) { t.setText(text); t.setFont(Font("Arial", 9)); }},
      {"text, then narrower", [&](TextView& t) { t.setText(text); t.setFrame({10, 10, 150, 300}); }},
      {"text, then wider", [&](TextView& t) { t.setText(text); t.setFrame({10, 10, 310, 300}); }},
      {"text, then insets", [&](TextView& t) { t.setText(text); t.setTextContainerInset(wide); }},
      {"text, then resized by its superview",
       [&](TextView& t) {
         t.setAutoresizingMask(autoresizing::FlexibleWidth);
         t.setText(text);
         t.superview()->setFrame({0, 0, 200, 400});
       }},
      {"font, insets and width first", [&](TextView& t) {
         t.setFont(Font("Arial", 14));
         t.setTextContainerInset(wide);
         t.setFrame({10, 10, 150, 300});
         t.setText(text);
       }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = std::make_shared<View>(Rect{0, 0, 320, 400});
    auto terms = std::make_shared<TextView>(Rect{10, 10, 300, 300});
    page->addSubview(terms);
    c.setUp(*terms);
    EXPECT_EQ(terms->contentSize().height, expected(*terms));
    EXPECT_EQ(terms->contentSize().width, terms->bounds().width());
  }
}

// The keyboard tells the screens where it will stand as it rises, each time it serves another
// field or changes its toolbar, and as it goes; a second tap in the same field tells nothing.
TEST_F(ControlsTest, TheKeyboardTellsWhereItWillStandAndWhenItGoes) {
  std::vector<std::string> heard;
  std::vector<Rect> frames;
  auto listener = std::make_shared<int>(0);
  auto& centre = NotificationCenter::defaultCenter();
  for (const char* name : {kKeyboardWillShowNotification, kKeyboardWillHideNotification})
    centre.addObserver(listener, name, w.get(), [&](const Notification& n) {
      heard.push_back(n.name);
      frames.push_back(keyboardFrameEnd(n.userInfo));
      EXPECT_EQ(n.userInfo[kKeyboardAnimationDurationKey].doubleValue(), kKeyboardAnimationDuration);
    });
  auto first = std::make_shared<TextField>(Rect{10, 100, 300, 30});
  auto second = std::make_shared<TextField>(Rect{10, 140, 300, 30});
  screen->view()->addSubview(first);
  screen->view()->addSubview(second);

  ASSERT_TRUE(first->becomeFirstResponder());
  ASSERT_TRUE(first->becomeFirstResponder());  // already editing: nothing moves
  auto toolbar = std::make_shared<Toolbar>(Rect{0, 0, 320, 44});
  second->setInputAccessoryView(toolbar);
  ASSERT_TRUE(second->becomeFirstResponder());
  screen->view()->endEditing(true);
  EXPECT_EQ(heard, (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardWillShowNotification,
                                             kKeyboardWillHideNotification}));
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], (Rect{0, 568 - KeyboardView::kHeight, 320, KeyboardView::kHeight}));
  EXPECT_EQ(frames[1], (Rect{0, 568 - KeyboardView::kHeight - 44, 320, KeyboardView::kHeight + 44}))
      << "the toolbar riding on the keys is part of the keyboard";
  EXPECT_EQ(frames[2].minY(), 568) << "it goes below the screen";
}

}  // namespace
}  // namespace fm::ui::testing
