/*
 * Drives the application's key window the way a person would, for a test script. Each action finds
 * its target among views that are visible, on screen and not covered at their centre, acts on it
 * through the UI toolkit, then runs the dispatch run loop until idle and lays the window out
 * again, so the next command sees a settled screen. Lookups go through reachableViews, which keeps
 * only the outermost match in drawing order, so the last match is the frontmost one. When a target
 * cannot be reached, the failure says why: an alert or sheet on top, the keyboard or another view
 * over it, or which texts and textless controls are in reach instead. registerScreenCommands binds
 * each action to a script command once. The drawer button images are shared state, set by
 * setDrawerButtonImages and read by drawer.
 */
#include "platform/automation/driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

#include "platform/automation/registry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/render/renderer.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/search_bar.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/web_view.h"

namespace fm::automation {
namespace {

// Every driver failure uses the "automation" domain and code 1; only the command-level usage
// errors further down use code 4.
Error failure(std::string message) { return Error{"automation", 1, std::move(message)}; }

// Wraps text in double quotes for messages and escapes inner quotes and backslashes; a newline
// becomes the two characters \n. For example, say"hi" becomes "say\"hi\"".
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Prints a coordinate compactly. A value within 1e-6 of a whole number prints as an integer, so
// 11.9999999 gives "12". Any other value keeps one decimal, so 12.34 gives "12.3".
std::string number(double v) {
  if (std::fabs(v - std::round(v)) < 1e-6) return std::to_string(static_cast<long long>(std::llround(v)));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

std::string trimmed(const std::string& s) {
  // For an empty or all-whitespace string both finds return npos, and the check keeps substr from
  // being called with them.
  std::size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

Status noWindow() { return failure("no window is showing (the application has not made a key window)"); }

// The part of the view a person can see: its window frame cut by the window and by every
// clipping ancestor.
ui::Rect visibleRect(const ui::View& view, const ui::Window& window) {
  // The result starts as the frame cut to the window's bounds. Each clipping ancestor's frame can
  // only shrink it further, so the walk stops as soon as the rectangle is empty.
  ui::Rect r = view.frameInWindow().intersection(window.bounds());
  for (const ui::View* p = view.superview(); p && !r.isEmpty(); p = p->superview())
    if (p->clipsToBounds()) r = r.intersection(p->frameInWindow());
  return r;
}

// Visible, on screen, and not covered by something unrelated at its centre.
bool reachable(ui::Window& window, const ui::View& view, ui::Point* centre = nullptr) {
  // A view in another window, or hidden anywhere up its chain, is out of reach before any geometry
  // is checked.
  if (view.window() != &window || !view.isVisibleInTree()) return false;
  ui::Rect r = visibleRect(view, window);
  if (r.isEmpty()) return false;
  ui::Point c = r.center();
  if (centre) *centre = c;
  // The test is made at the centre of the visible part, not of the whole frame. A null hit counts
  // as reachable. A hit inside the view (its own label) or on a view that holds it also counts,
  // because in neither case does something unrelated take the touch.
  ui::ViewRef top = window.hitTest(c);
  if (!top) return true;
  return top->isDescendantOf(&view) || view.isDescendantOf(top.get());
}

// Only controls carry an enabled flag, so a plain view with a gesture recognizer always counts as
// enabled.
bool isEnabled(const ui::View& view) {
  if (auto* control = dynamic_cast<const ui::Control*>(&view)) return control->isEnabled();
  return true;
}

// Gives the window as a shared root view, so findViews can walk the whole tree from it.
std::shared_ptr<ui::View> windowRoot(ui::Window& window) { return window.shared_from_this(); }

// Views in drawing order that a person can reach and that match.
std::vector<ui::ViewRef> reachableViews(ui::Window& window,
                                        const std::function<bool(const ui::View&)>& match) {
  std::vector<ui::ViewRef> found;
  // The reachability filter runs before the nesting pass, so a nested match is dropped only when
  // its outer match is itself in reach.
  for (auto& v : ui::findViews(windowRoot(window), match))
    if (reachable(window, *v)) found.push_back(v);
  // A match inside another match (a button's title label) counts once, as the outer one.
  std::vector<ui::ViewRef> outer;
  for (auto& v : found) {
    // The nesting check compares every pair of matches, so its cost grows with the square of the
    // number of matches.
    bool nested = std::any_of(found.begin(), found.end(),
                              [&](const ui::ViewRef& o) { return o != v && v->isDescendantOf(o.get()); });
    if (!nested) outer.push_back(v);
  }
  return outer;
}

// A navigation bar answers its item's title as its text, but what shows the title is the label
// inside it, and an item with a title view (a logo) shows no title at all: the bar itself is never
// what a person reads.
bool showsOwnText(const ui::View& view) { return dynamic_cast<const ui::NavigationBar*>(&view) == nullptr; }

// Tap matches the whole trimmed text exactly, not part of it. A segmented control matches through
// any of its segment titles and never through its own text. A text field matches its placeholder
// only while its value is empty, so a field with the placeholder "Email" stops matching once
// something is typed into it.
bool showsText(const ui::View& view, const std::string& text) {
  if (!showsOwnText(view)) return false;
  if (auto* segmented = dynamic_cast<const ui::SegmentedControl*>(&view)) {
    for (int i = 0; i < segmented->numberOfSegments(); ++i)
      if (trimmed(segmented->titleForSegment(i)) == text) return true;
    return false;
  }
  if (trimmed(view.text()) == text) return true;
  if (auto* field = dynamic_cast<const ui::TextField*>(&view))
    return field->value().empty() && trimmed(field->placeholder()) == text;
  return false;
}

// The bundle name of the image a tappable view shows: a bar item's, a button's.
std::string imageNameOf(const ui::View& view) {
  ui::ImageRef image;
  // An empty name means the view shows no named image, and showingImage then treats it as no
  // match.
  if (auto* barButton = dynamic_cast<const ui::BarItemButton*>(&view)) image = barButton->item()->image();
  if (auto* button = dynamic_cast<const ui::Button*>(&view)) image = button->currentImage();
  return image ? image->name() : std::string();
}

// "name", "name.png" and "name@2x.png" all name the resource "name".
std::string imageBaseName(std::string name) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
  if (name.size() > 3 && name.compare(name.size() - 3, 3, "@2x") == 0) name.resize(name.size() - 3);
  return name;
}

// Used in failure messages to tell matches apart. It gives the view's kind followed by its frame
// in window coordinates, for example "(10,20 100x44)".
std::string describe(const ui::View& view) {
  ui::Rect f = view.frameInWindow();
  return view.kind() + " at (" + number(f.x()) + "," + number(f.y()) + " " + number(f.width()) + "x" +
         number(f.height()) + ")";
}

// Every controller on screen or held by one: children and presented controllers.
void collectControllers(const ui::ViewControllerRef& c, std::vector<ui::ViewControllerRef>& out) {
  // Depth first: a controller comes before its children, and its presented controller comes after
  // them. The recursion ends at a null controller.
  if (!c) return;
  out.push_back(c);
  for (const auto& child : c->children()) collectControllers(child, out);
  collectControllers(c->presentedViewController(), out);
}

std::vector<ui::ViewControllerRef> allControllers(ui::Window& window) {
  std::vector<ui::ViewControllerRef> out;
  collectControllers(window.rootViewController(), out);
  return out;
}

// The controls in reach that show no text, as a script names them: "@image" for the bundle
// image they show, "#tag" for their tag ("@logoutFromAccountBtn", "#5", "@pin #3").
std::string textlessControls(ui::Window& window) {
  std::string list;
  auto controls = reachableViews(window, [](const ui::View& v) {
    // A view counts as tappable when it is a control or has a gesture recognizer. Text fields are
    // left out because a script reaches them through their value or placeholder.
    bool tappable = dynamic_cast<const ui::Control*>(&v) || !v.gestureRecognizers().empty();
    return tappable && trimmed(v.text()).empty() && !dynamic_cast<const ui::TextField*>(&v);
  });
  std::vector<std::string> seen;
  for (auto& v : controls) {
    std::string name;
    if (std::string image = imageNameOf(*v); !image.empty()) name = "@" + image;
    // A view that has both an image and a tag gets both names, for example "@pin #3". A view with
    // only a tag gets "#5".
    if (v->tag() != 0) name += (name.empty() ? "#" : " #") + std::to_string(v->tag());
    // A control with neither an image name nor a tag cannot be named in a script, so it is
    // skipped. A name that is already in the list is not added again.
    if (name.empty() || std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
    seen.push_back(name);
    // The length is checked before each name is added. The list can therefore pass 400 characters
    // by one name before ", ..." ends it.
    if (list.size() > 400) {
      list += ", ...";
      break;
    }
    list += (list.empty() ? "" : ", ") + name;
  }
  return list;
}

// Works for both alert views and action sheets through their shared numberOfButtons/buttonTitle
// calls, giving for example "OK", "Cancel".
template <class Box>
std::string buttonList(const Box& box) {
  std::string list;
  for (int i = 0; i < box.numberOfButtons(); ++i)
    list += (list.empty() ? "" : ", ") + quoted(box.buttonTitle(i));
  return list;
}

// An alert or action sheet on top holds the whole screen: what it is and how to answer it.
std::optional<std::string> overlayOnTop(ui::Window& window) {
  // Only the topmost overlay is looked at. Whatever it is, it blocks everything under it, so no
  // other view's reachability matters while it is there.
  auto top = window.topOverlay();
  if (auto box = std::dynamic_pointer_cast<ui::AlertView>(top))
    return "the alert " + quoted(box->title()) + " is in the way; answer it with \"alert <button>\" (buttons: " +
           buttonList(*box) + ")";
  if (auto box = std::dynamic_pointer_cast<ui::ActionSheet>(top))
    return "the action sheet " + quoted(box->title()) +
           " is in the way; answer it with \"sheet <button>\" (buttons: " + buttonList(*box) + ")";
  return std::nullopt;
}

// What stands over `view` at its centre (the keyboard, a picker in its place, a loading overlay),
// and how to clear it; nothing when the view is in reach or not on screen at all.
std::optional<std::string> coveringOf(ui::Window& window, const ui::View& view) {
  // Repeats the early checks of reachable, so that only a view that is really on screen and really
  // covered gets an explanation.
  if (view.window() != &window || !view.isVisibleInTree()) return std::nullopt;
  ui::Rect r = visibleRect(view, window);
  if (r.isEmpty()) return std::nullopt;
  ui::ViewRef top = window.hitTest(r.center());
  if (!top || top->isDescendantOf(&view) || view.isDescendantOf(top.get())) return std::nullopt;
  const ui::KeyboardState& keyboard = window.keyboard();
  // The advice for closing the keyboard depends on whether it has an accessory toolbar: with one,
  // "toolbar done"; without one, "key return".
  std::string close = keyboard.accessoryView ? "\"toolbar done\"" : "\"key return\"";
  // Climbs from the view that was hit, so a hit on any subview of the keyboard, its accessory or
  // its input view is still recognised as the keyboard.
  for (const ui::View* v = top.get(); v; v = v->superview()) {
    if (keyboard.shown && keyboard.inputView.get() == v) {
      if (dynamic_cast<const ui::PickerView*>(v))
        return "the picker in place of the keyboard is in the way; choose a row with \"picker <row title>\" "
               "and close it with " +
               close;
      return "the keyboard's input view is in the way; close it with " + close;
    }
    if (keyboard.shown && (keyboard.accessoryView.get() == v || dynamic_cast<const ui::KeyboardView*>(v)))
      return "the keyboard is in the way; close it with " + close;
  }
  // The outermost view that covers it, with what it says (a loader's caption).
  const ui::View* cover = top.get();
  // Climbs to the largest ancestor that is still below the window and does not hold the target.
  // For example, a spinner inside a loading overlay climbs to the overlay, but not to a parent
  // that the overlay shares with the target.
  while (cover->superview() && cover->superview() != &window && !view.isDescendantOf(cover->superview()))
    cover = cover->superview();
  std::string says;
  // Takes the first non-empty text found in the cover's subtree as its caption, for example a
  // loader's "Loading".
  for (const auto& t : ui::findViews(std::const_pointer_cast<ui::View>(cover->shared_from_this()),
                                     [](const ui::View& v) { return !trimmed(v.text()).empty(); })) {
    says = quoted(trimmed(t->text()));
    break;
  }
  // A screen presented over the others (the sign-in screen over the tabs) covers all of them.
  for (auto& c : allControllers(window)) {
    // Only controllers that were presented by another controller and already have a view can stand
    // for a presented screen; the root controller is skipped.
    if (c == window.rootViewController() || !c->presentingViewController() || !c->isViewLoaded()) continue;
    if (c->view().get() == cover || cover->isDescendantOf(c->view().get()))
      return "the screen presented over it" + (says.empty() ? "" : " (showing " + says + ")") + " is in the way";
  }
  // The fallback names the cover by kind and position, followed by its caption when it has one.
  return describe(*cover) + (says.empty() ? "" : " " + says) + " is in the way";
}

// Why nothing of a kind is in reach: "no table is showing", or what hides the one there is.
template <class T>
std::string outOfReach(ui::Window& window, const std::string& kind) {
  // An overlay is checked first because it blocks every view of the kind at once.
  if (auto overlay = overlayOnTop(window)) return "the " + kind + " is out of reach: " + *overlay;
  auto all = ui::findViews(windowRoot(window), [](const ui::View& v) { return dynamic_cast<const T*>(&v) != nullptr; });
  // Walks the matches from front to back and reports the cover of the frontmost one that has one.
  // When none of them is covered, the kind is reported as not showing at all.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (auto cover = coveringOf(window, **it)) return "the " + kind + " is out of reach: " + *cover;
  return "no " + kind + " is showing";
}

// Returns the last reachable view of type T in drawing order, which is the frontmost, or null when
// none is in reach.
template <class T>
std::shared_ptr<T> frontmost(ui::Window& window) {
  auto views =
      reachableViews(window, [](const ui::View& v) { return dynamic_cast<const T*>(&v) != nullptr; });
  if (views.empty()) return nullptr;
  return std::dynamic_pointer_cast<T>(views.back());
}

// Taps the window at a point and lets the work it starts run. All reachability checks happen in
// the callers, so this step always returns Ok.
Status tapAtPoint(ui::Window& window, const ui::ViewRef& view, ui::Point point) {
  window.tapAt(point);
  settle();
  return Ok{};
}

}  // namespace

namespace {
// Holds the image base names of the screen's own drawer buttons. An empty name means no button is
// known for that side, and drawer then sets the container's state directly.
struct DrawerButtons {
  std::string left, right;
};
DrawerButtons& drawerButtons() {
  // Created the first time it is used and shared by setDrawerButtonImages and drawer.
  static DrawerButtons buttons;
  return buttons;
}
}  // namespace

void setDrawerButtonImages(const std::string& left, const std::string& right) {
  drawerButtons() = {imageBaseName(left), imageBaseName(right)};
}

// The application's key window, or null before the application has made one. Every command checks
// for null before doing anything.
ui::Window* drivenWindow() { return ui::Application::shared().keyWindow().get(); }

void settle() {
  // Queued work runs first, then the window lays itself out, so frames reflect whatever that work
  // changed before the next lookup reads them.
  dispatch::runloop::runUntilIdle();
  if (auto* window = drivenWindow()) window->layoutIfNeeded();
}

// Writes one line per view with an indent of two spaces for each level. The frames are taken in
// superview coordinates, unlike describe, which uses window coordinates.
std::string dumpView(const ui::View& root) {
  std::string out;
  std::function<void(const ui::View&, int)> walk = [&](const ui::View& v, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    ui::Rect f = v.frame();
    out += v.kind() + " (" + number(f.x()) + "," + number(f.y()) + " " + number(f.width()) + "x" +
           number(f.height()) + ")";
    std::string text = v.text();
    // A text field's text is shown only when its value is non-empty, so an empty field shows its
    // placeholder only as "placeholder" and never as a value.
    if (auto* field = dynamic_cast<const ui::TextField*>(&v)) {
      if (!field->value().empty()) out += " " + quoted(text);
      if (!field->placeholder().empty()) out += " placeholder " + quoted(field->placeholder());
    } else if (!text.empty()) {
      out += " " + quoted(text);
    }
    if (auto* alert = dynamic_cast<const ui::AlertView*>(&v)) {
      if (!alert->message().empty()) out += " message " + quoted(alert->message());
    }
    // Pictures show as their size: a dump tells an empty image view from a filled one.
    ui::ImageRef image;
    if (auto* iv = dynamic_cast<const ui::ImageView*>(&v)) image = iv->displayedImage();
    if (auto* button = dynamic_cast<const ui::Button*>(&v)) image = button->currentImage();
    if (image) out += " image " + number(image->width()) + "x" + number(image->height());
    // An image-only bar item has no text: its image's name is what a script taps it by.
    if (auto* barButton = dynamic_cast<const ui::BarItemButton*>(&v)) {
      if (auto img = barButton->item()->image(); img && !img->name().empty()) out += " @" + img->name();
    }
    if (v.tag() != 0) out += " #" + std::to_string(v.tag());
    if (v.isHidden()) out += " hidden";
    // A view that is both hidden and nearly invisible is marked only as hidden. The cutoff is an
    // alpha of 0.01.
    if (v.alpha() <= 0.01 && !v.isHidden()) out += " transparent";
    if (auto* control = dynamic_cast<const ui::Control*>(&v)) {
      if (!control->isEnabled()) out += " disabled";
      if (control->isSelected()) out += " selected";
    }
    if (auto* cell = dynamic_cast<const ui::TableViewCell*>(&v)) {
      if (cell->isSelected()) out += " selected";
    }
    if (v.isFirstResponder()) out += " first-responder";
    out += '\n';
    // The hidden view's own line stays in the dump, but its drawn items and subviews are left out.
    if (v.isHidden()) return;
    // Items the view draws itself, such as content that has no subview of its own, are listed one
    // level deeper than the view.
    for (const std::string& item : v.drawnItems()) {
      out.append(static_cast<std::size_t>(depth + 1) * 2, ' ');
      out += item + '\n';
    }
    for (const auto& sub : v.subviews())
      if (sub) walk(*sub, depth + 1);
  };
  walk(root, 0);
  return out;
}

namespace {

// Each table is indexed by the integer value of the matching enum, so the order of the tables must
// follow the order of the enums. For example, push, from-left, 0.3 and default give "transition
// push from-left 0.3s default".
std::string transitionText(const ui::Transition& t, bool running) {
  static const char* types[] = {"fade", "move-in", "push", "reveal"};
  static const char* sides[] = {"from-right", "from-left", "from-top", "from-bottom"};
  static const char* timings[] = {"linear", "ease-in", "ease-out", "ease-in-ease-out", "default"};
  return std::string("transition ") + types[static_cast<int>(t.type)] + " " +
         sides[static_cast<int>(t.subtype)] + " " + number(t.duration) + "s " +
         timings[static_cast<int>(t.timing)] + (running ? " running" : "");
}

}  // namespace

std::string screenDump() {
  ui::Window* window = drivenWindow();
  if (!window) return "(no window)\n";
  // Lays the window out before dumping, so the frames in the dump are current.
  window->layoutIfNeeded();
  std::string out = dumpView(*window);
  // The window's last whole-screen transition rides on its line.
  const auto& transitions = window->layer().transitions();
  if (!transitions.empty()) {
    const ui::Transition& last = transitions.back();
    // The transition is marked running only while it is the layer's active transition.
    bool running = window->layer().activeTransition() == &last;
    // Inserted before the first newline, which puts it on the window's own line, the first line of
    // the dump.
    out.insert(out.find('\n'), " " + transitionText(last, running));
  }
  return out;
}

namespace {

using Match = std::function<bool(const ui::View&)>;

// The wanted text is trimmed once, when the matcher is made, rather than for each view it tests.
Match showingText(const std::string& text) {
  return [wanted = trimmed(text)](const ui::View& v) { return showsText(v, wanted); };
}
Match carryingTag(int tag) {
  return [tag](const ui::View& v) { return v.tag() == tag; };
}
Match showingImage(const std::string& name) {
  // The asked name is reduced to its base name; the name the view shows is compared exactly as the
  // view reports it.
  return [wanted = imageBaseName(trimmed(name))](const ui::View& v) {
    std::string shown = imageNameOf(v);
    return !shown.empty() && shown == wanted;
  };
}

// With no key window, the result is an empty list rather than an error.
std::vector<ui::ViewRef> findVisible(const Match& match) {
  ui::Window* window = drivenWindow();
  if (!window) return {};
  return reachableViews(*window, match);
}

}  // namespace

std::vector<ui::ViewRef> findVisibleByText(const std::string& text) { return findVisible(showingText(text)); }

std::vector<ui::ViewRef> findVisibleByTag(int tag) { return findVisible(carryingTag(tag)); }

std::vector<ui::ViewRef> findVisibleByImage(const std::string& name) { return findVisible(showingImage(name)); }

// Collects what a person can read, in tree order. It is used by expect and for the "on screen"
// list in tap's failures.
std::vector<std::string> visibleTexts() {
  std::vector<std::string> texts;
  ui::Window* window = drivenWindow();
  if (!window) return texts;
  window->layoutIfNeeded();
  // Every view is tested for reachability on its own, so nested texts, such as a button and its
  // title label, are both collected and then merged by the duplicate check.
  for (auto& v : ui::findViews(windowRoot(*window), [](const ui::View&) { return true; })) {
    if (!reachable(*window, *v) || !showsOwnText(*v)) continue;
    std::string t = trimmed(v->text());
    // An empty field contributes its placeholder, as showsText matches it.
    if (auto* field = dynamic_cast<const ui::TextField*>(v.get()); field && field->value().empty())
      t = trimmed(field->placeholder());
    // An alert's message is added next to its title and is not checked against earlier texts.
    if (auto* alert = dynamic_cast<const ui::AlertView*>(v.get()); alert && !alert->message().empty())
      texts.push_back(alert->message());
    // Every segment title is added, duplicates included. The control's own text is skipped by the
    // continue.
    if (auto* segmented = dynamic_cast<const ui::SegmentedControl*>(v.get())) {
      for (int i = 0; i < segmented->numberOfSegments(); ++i) texts.push_back(segmented->titleForSegment(i));
      continue;
    }
    // Empty texts and texts already listed are not added again.
    if (!t.empty() && std::find(texts.begin(), texts.end(), t) == texts.end()) texts.push_back(t);
  }
  return texts;
}

// Taps the centre of the view's visible part, as computed by reachable, so a view that is partly
// clipped is still tapped where it can be seen.
Status tapView(const ui::ViewRef& view) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  ui::Point centre;
  if (!view || !reachable(*window, *view, &centre)) return failure("the view is not on screen");
  return tapAtPoint(*window, view, centre);
}

Status tap(const std::string& target, int nth) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  window->layoutIfNeeded();
  std::string wanted = trimmed(target);
  // An empty or all-whitespace target can match nothing, so it is rejected as a usage error.
  if (wanted.empty()) return failure("usage: tap <text>|#<tag>|@<image> [<n>]");
  Match matches;
  std::string what, several;
  // "@name" looks for an image and "#n" with an integer looks for a tag. Anything else, including
  // "@" or "#" alone and "#abc", is matched as text.
  if (wanted.size() > 1 && wanted[0] == '@') {
    std::string name = imageBaseName(wanted.substr(1));
    matches = showingImage(name);
    what = "shows the image " + quoted(name);
    several = "show the image " + quoted(name);
  } else if (wanted.size() > 1 && wanted[0] == '#' && parseInteger(wanted.substr(1))) {
    int tag = *parseInteger(wanted.substr(1));
    matches = carryingTag(tag);
    what = "carries the tag " + std::to_string(tag);
    several = "carry the tag " + std::to_string(tag);
  } else {
    matches = showingText(wanted);
    what = "shows " + quoted(wanted);
    several = "show " + quoted(wanted);
  }
  // found keeps disabled matches too. Numbering with n and the "disabled" messages both need them.
  std::vector<ui::ViewRef> found = reachableViews(*window, matches);
  std::vector<ui::ViewRef> enabled;
  for (auto& v : found)
    if (isEnabled(*v)) enabled.push_back(v);
  if (enabled.empty()) {
    // When matches exist but all of them are disabled, the failure names the first one instead of
    // saying nothing is there.
    if (!found.empty())
      return failure("the view that " + what + " is disabled (" + describe(*found.front()) + ")");
    std::string seen;
    // The texts in reach are listed until the list passes 400 characters, then cut with ", ...".
    for (const auto& t : visibleTexts()) {
      if (seen.size() > 400) {
        seen += ", ...";
        break;
      }
      seen += (seen.empty() ? "" : ", ") + quoted(t);
    }
    // One that is there but hidden behind something: what, and how to clear it.
    std::optional<std::string> hiddenBy = overlayOnTop(*window);
    if (!hiddenBy) {
      for (auto& v : ui::findViews(windowRoot(*window), matches))
        if ((hiddenBy = coveringOf(*window, *v))) break;
    }
    std::string controls = textlessControls(*window);
    return failure("no visible view " + what + (hiddenBy ? " (" + *hiddenBy + ")" : "") +
                   (seen.empty() ? "" : "; on screen: " + seen) +
                   (controls.empty() ? "" : "; controls without text: " + controls));
  }
  // n counts within found, disabled matches included, so it lines up with the order of the screen
  // dump. For example, with three matches, "tap #3 2" picks found[1], and a disabled one fails
  // rather than shifting to the next.
  if (nth > 0) {
    // The n-th of several, in the order "screen" lists them.
    if (nth > static_cast<int>(found.size()))
      return failure("only " + std::to_string(found.size()) + " visible view" +
                     (found.size() == 1 ? "" : "s") + " " + (found.size() == 1 ? what : several) + ", not " +
                     std::to_string(nth));
    ui::ViewRef chosen = found[static_cast<std::size_t>(nth - 1)];
    if (!isEnabled(*chosen))
      return failure("view " + std::to_string(nth) + " that " + what + " is disabled (" + describe(*chosen) +
                     ")");
    enabled = {chosen};
  }
  // Without n, more than one enabled match is an error that lists each of them, so a tap never
  // picks one of them by itself.
  if (enabled.size() > 1) {
    std::string list;
    for (auto& v : enabled) list += (list.empty() ? "" : "; ") + describe(*v);
    return failure(std::to_string(enabled.size()) + " visible views " + several + ": " + list +
                   " (tap ... <n> picks one)");
  }
  ui::ViewRef view = enabled.front();
  // A segment is tapped on its own rectangle, not the control's centre.
  if (auto* segmented = dynamic_cast<ui::SegmentedControl*>(view.get()); segmented && wanted[0] != '#') {
    for (int i = 0; i < segmented->numberOfSegments(); ++i) {
      if (trimmed(segmented->titleForSegment(i)) == wanted) {
        ui::Rect r = segmented->convertRect(segmented->segmentRect(i), nullptr);
        return tapAtPoint(*window, view, r.center());
      }
    }
  }
  return tapView(view);
}

// Only the window's bounds are checked. Whatever the window hit-tests at that point receives the
// tap, covered or not.
Status tapAt(double x, double y) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  window->layoutIfNeeded();
  if (!window->bounds().contains({x, y}))
    return failure("(" + number(x) + "," + number(y) + ") is outside the screen (" +
                   number(window->bounds().width()) + "x" + number(window->bounds().height()) + ")");
  window->tapAt({x, y});
  settle();
  return Ok{};
}

Status key(const std::string& name) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  std::string wanted = trimmed(name);
  // Only these three key names are known, and "search" acts the same as "return".
  if (wanted != "return" && wanted != "search" && wanted != "delete")
    return failure("usage: key return|search|delete");
  // Keys go to the first responder, so a field must already be editing, for example after a tap on
  // it.
  ui::ViewRef responder = window->firstResponder();
  if (!responder) return failure("nothing is being edited: no keyboard is showing");
  // In a text field, both "return" and "search" press the return key.
  if (auto* field = dynamic_cast<ui::TextField*>(responder.get())) {
    // The return key carries the field's own label (Search, Go, Done...): one key, one action.
    if (wanted == "delete")
      field->deleteBackward();
    else
      field->pressReturn();
  } else if (auto* textView = dynamic_cast<ui::TextView*>(responder.get())) {
    // In a text view, "return" and "search" insert a line break rather than press a key.
    if (wanted == "delete")
      textView->deleteBackward();
    else
      textView->insertText("\n");  // the delegate may take the line break as "done"
  } else {
    return failure("the first responder (" + describe(*responder) + ") has no keyboard");
  }
  settle();
  return Ok{};
}

// Inserts text into the first responder, which must be a text field or a text view.
Status type(const std::string& text) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  ui::ViewRef responder = window->firstResponder();
  if (!responder) return failure("nothing is being edited: no text field has the keyboard");
  bool taken = false;
  if (auto* field = dynamic_cast<ui::TextField*>(responder.get())) {
    taken = field->insertText(text);
  } else if (auto* textView = dynamic_cast<ui::TextView*>(responder.get())) {
    taken = textView->insertText(text);
  } else {
    return failure("the first responder (" + describe(*responder) + ") takes no text");
  }
  // Settles before checking whether the text was taken, so work the insertion queued runs whether
  // or not the text went in.
  settle();
  if (!taken) return failure("the " + responder->kind() + " did not take the text");
  return Ok{};
}

Status toolbar(const std::string& which) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  const ui::KeyboardState& keyboard = window->keyboard();
  if (!keyboard.shown || !keyboard.accessoryView) return failure("no keyboard toolbar is showing");
  ui::ViewRef accessory = keyboard.accessoryView;
  std::string wanted = trimmed(which);
  // "previous" and "next" are segments 0 and 1 of the first segmented control in the accessory
  // view. A control with fewer than two segments counts as missing.
  if (wanted == "next" || wanted == "previous") {
    auto control =
        std::dynamic_pointer_cast<ui::SegmentedControl>(ui::findView(accessory, [](const ui::View& v) {
          return dynamic_cast<const ui::SegmentedControl*>(&v) != nullptr;
        }));
    if (!control || control->numberOfSegments() < 2)
      return failure("the keyboard toolbar has no previous/next control");
    int index = wanted == "previous" ? 0 : 1;
    if (!control->isEnabled() || !control->isEnabledForSegment(index))
      return failure("\"" + wanted + "\" is disabled");
    control->tapSegment(index);
    settle();
    return Ok{};
  }
  std::vector<std::shared_ptr<ui::BarItemButton>> buttons;
  for (auto& v :
       ui::findViews(accessory, [](const ui::View& v) { return dynamic_cast<const ui::BarItemButton*>(&v); }))
    buttons.push_back(std::dynamic_pointer_cast<ui::BarItemButton>(v));
  for (auto& button : buttons) {
    const auto& item = button->item();
    // "done" matches a Done system item or an item in the Done style; any other word matches an
    // item's trimmed title.
    bool match = wanted == "done" ? (item->systemItem() == ui::BarButtonSystemItem::Done ||
                                     item->style() == ui::BarButtonItemStyle::Done)
                                  : trimmed(item->title()) == wanted;
    if (!match) continue;
    // The first matching item decides: when it is disabled, the command fails without trying later
    // matches.
    if (!item->isEnabled()) return failure("\"" + wanted + "\" is disabled");
    item->press();
    settle();
    return Ok{};
  }
  // A segment titled as asked.
  auto segmented =
      std::dynamic_pointer_cast<ui::SegmentedControl>(ui::findView(accessory, [&](const ui::View& v) {
        auto* s = dynamic_cast<const ui::SegmentedControl*>(&v);
        if (!s) return false;
        for (int i = 0; i < s->numberOfSegments(); ++i)
          if (trimmed(s->titleForSegment(i)) == wanted) return true;
        return false;
      }));
  if (segmented) {
    for (int i = 0; i < segmented->numberOfSegments(); ++i)
      if (trimmed(segmented->titleForSegment(i)) == wanted) segmented->tapSegment(i);
    settle();
    return Ok{};
  }
  // Spacer items have no title, so they are left out of the list of items offered.
  std::string titles;
  for (auto& b : buttons)
    if (!b->item()->isSpace()) titles += (titles.empty() ? "" : ", ") + quoted(b->item()->title());
  return failure("the keyboard toolbar has no " + quoted(wanted) +
                 (titles.empty() ? "" : " (items: " + titles + ")"));
}

// Selects a tab by its index from 0, by tapping its button in the frontmost tab bar as a person
// would.
Status tab(int index) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  window->layoutIfNeeded();
  auto bar = frontmost<ui::TabBar>(*window);
  if (!bar) return failure(outOfReach<ui::TabBar>(*window, "tab bar"));
  int count = static_cast<int>(bar->items().size());
  // For example, index 3 on a bar with 3 items fails with "tab 3 does not exist (the tab bar has
  // 3)".
  if (index < 0 || index >= count)
    return failure("tab " + std::to_string(index) + " does not exist (the tab bar has " +
                   std::to_string(count) + ")");
  auto button = ui::findView(bar, [&](const ui::View& v) {
    auto* b = dynamic_cast<const ui::TabBarButton*>(&v);
    return b && b->index() == index;
  });
  if (!button) return failure("tab " + std::to_string(index) + " has no button");
  // The item's own enabled flag is checked before the tap.
  if (!bar->items()[index]->isEnabled()) return failure("tab " + std::to_string(index) + " is disabled");
  return tapView(button);
}

Status drawer(const std::string& which) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  std::shared_ptr<drawer::DrawerContainer> container;
  // The first drawer container in controller order is used: the root controller first, then
  // children, then presented controllers.
  for (auto& c : allControllers(*window))
    if ((container = std::dynamic_pointer_cast<drawer::DrawerContainer>(c))) break;
  if (!container) return failure("no drawer container is on screen");
  std::string wanted = trimmed(which);
  if (wanted == "left" || wanted == "right") {
    bool left = wanted == "left";
    if (!(left ? container->left() : container->right())) return failure("there is no " + wanted + " drawer");
    int target = left ? drawer::kLeftOpen : drawer::kRightOpen;
    // A closed, resting container with the screen's own drawer button in reach: press it, so
    // that what the screen does around the drawer (its completion handler) happens too.
    const std::string& buttonImage = left ? drawerButtons().left : drawerButtons().right;
    // The screen's button is used only when the drawer is closed and at rest and the button's
    // image is known. The frontmost visible button with that image is pressed.
    if (container->state() == drawer::kClosed && !container->isAnimating() && !buttonImage.empty()) {
      window->layoutIfNeeded();
      auto buttons = findVisibleByImage(buttonImage);
      // With no such button, or when it is disabled, the state is set directly below.
      if (!buttons.empty() && isEnabled(*buttons.back())) return tapView(buttons.back());
    }
    // Otherwise asking for the state (not toggling) keeps a repeated command from closing a
    // drawer that is still on its way open.
    container->setState(target);
  } else if (wanted == "close") {
    container->close();
  } else {
    return failure("usage: drawer left|right|close");
  }
  settle();
  return Ok{};
}

// Answers only an alert that is the top overlay. When an action sheet is on top instead, the
// failure says so.
Status alert(const std::string& buttonTitle) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  auto top = window->topOverlay();
  auto box = std::dynamic_pointer_cast<ui::AlertView>(top);
  if (!box) {
    if (std::dynamic_pointer_cast<ui::ActionSheet>(top))
      return failure("an action sheet is showing, not an alert");
    return failure("no alert is showing");
  }
  std::string wanted = trimmed(buttonTitle);
  // The button is looked up by its trimmed title; a title the alert does not have fails and lists
  // the titles it does have.
  if (!box->clickButton(wanted))
    return failure("the alert " + quoted(box->title()) + " has no button " + quoted(wanted) +
                   " (buttons: " + buttonList(*box) + ")");
  settle();
  return Ok{};
}

Status sheet(const std::string& buttonTitle) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  auto top = window->topOverlay();
  auto box = std::dynamic_pointer_cast<ui::ActionSheet>(top);
  if (!box) {
    if (std::dynamic_pointer_cast<ui::AlertView>(top))
      return failure("an alert is showing, not an action sheet");
    return failure("no action sheet is showing");
  }
  std::string wanted = trimmed(buttonTitle);
  // The button is looked up by its trimmed title; a title the sheet does not have fails and lists
  // the titles it does have.
  if (!box->clickButton(wanted))
    return failure("the action sheet " + quoted(box->title()) + " has no button " + quoted(wanted) +
                   " (buttons: " + buttonList(*box) + ")");
  settle();
  return Ok{};
}

// Searches the frontmost picker column by column, row by row, and chooses the first row whose
// trimmed title matches.
Status picker(const std::string& rowTitle) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  window->layoutIfNeeded();
  auto wheel = frontmost<ui::PickerView>(*window);
  if (!wheel) return failure("no picker is showing");
  std::string wanted = trimmed(rowTitle);
  std::string titles;
  for (int c = 0; c < wheel->numberOfComponents(); ++c)
    for (int r = 0; r < wheel->numberOfRows(c); ++r) {
      std::string title = trimmed(wheel->titleForRow(r, c));
      if (title == wanted) {
        wheel->chooseRow(r, c);
        settle();
        return Ok{};
      }
      // Titles are added only while the list is at most 400 characters long. The list shown in the
      // failure stops there, with no ", ..." mark.
      if (titles.size() <= 400) titles += (titles.empty() ? "" : ", ") + quoted(title);
    }
  return failure("the picker has no row " + quoted(wanted) +
                 (titles.empty() ? " (it has no rows)" : " (rows: " + titles + ")"));
}

Status swipe(const std::string& direction) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  window->layoutIfNeeded();
  std::string wanted = trimmed(direction);
  bool horizontal = wanted == "left" || wanted == "right";
  if (!horizontal && wanted != "up" && wanted != "down") return failure("usage: swipe left|right|up|down");
  // The content moves with the finger: a swipe left shows more of what lies to the right.
  int sign = wanted == "left" || wanted == "up" ? 1 : -1;
  // A scroll view can move when scrolling is on and its offset is more than half a point from the
  // limit in the direction of the swipe. For example, a vertical offset of 0 with a maximum of 600
  // can move for "up", because 0 < 599.5.
  auto canMove = [&](const ui::ScrollView& s) {
    if (!s.isScrollEnabled()) return false;
    ui::Point now = s.contentOffset(), lo = s.minContentOffset(), hi = s.maxContentOffset();
    double at = horizontal ? now.x : now.y;
    return sign > 0 ? at < (horizontal ? hi.x : hi.y) - 0.5 : at > (horizontal ? lo.x : lo.y) + 0.5;
  };
  auto views = reachableViews(*window, [&](const ui::View& v) {
    auto* s = dynamic_cast<const ui::ScrollView*>(&v);
    return s && canMove(*s);
  });
  if (views.empty()) return failure("nothing on screen scrolls " + wanted);
  // The frontmost scroll view that can still move that way is used. The static cast holds because
  // the match already checked the type.
  auto scroller = std::static_pointer_cast<ui::ScrollView>(views.back());
  ui::Size page = scroller->bounds().size;
  // The drag is one screenful of the scroll view's own bounds, signed as above. For example, "up"
  // on a 480-point-high view drags by +480 vertically.
  scroller->drag(horizontal ? sign * page.width : 0, horizontal ? 0 : sign * page.height);
  settle();
  return Ok{};
}

namespace {

// Finds the frontmost table in reach. When there is none, it says why, in the same way as
// outOfReach.
Result<std::shared_ptr<ui::TableView>> visibleTable() {
  ui::Window* window = drivenWindow();
  if (!window) return Error{"automation", 1, "no window is showing"};
  window->layoutIfNeeded();
  auto table = frontmost<ui::TableView>(*window);
  if (!table) return Error{"automation", 1, outOfReach<ui::TableView>(*window, "table")};
  return table;
}

// Checks the section and the row, both counted from 0. For example, section 2 of a table with 2
// sections fails with "section 2 does not exist (the table has 2)".
Result<ui::IndexPath> checkedRow(ui::TableView& table, int section, int rowIndex) {
  int sections = table.numberOfSections();
  if (section < 0 || section >= sections)
    return Error{"automation", 1,
                 "section " + std::to_string(section) + " does not exist (the table has " +
                     std::to_string(sections) + ")"};
  int rows = table.numberOfRows(section);
  if (rowIndex < 0 || rowIndex >= rows)
    return Error{"automation", 1,
                 "row " + std::to_string(rowIndex) + " does not exist (section " + std::to_string(section) +
                     " has " + std::to_string(rows) + ")"};
  return ui::IndexPath{section, rowIndex};
}

}  // namespace

// Pulls the frontmost table's refresh control, when it has one, and settles.
Status pull() {
  auto table = visibleTable();
  if (!table) return table.error();
  auto control = (*table)->refreshControl();
  if (!control) return failure("the table on screen has no pull-to-refresh control");
  control->pull();
  settle();
  return Ok{};
}

Status row(int section, int rowIndex) {
  auto table = visibleTable();
  if (!table) return table.error();
  auto ip = checkedRow(**table, section, rowIndex);
  if (!ip) return ip.error();
  // A person scrolls only when the row is not already in reach, and then brings it to the
  // middle, clear of bars at either edge.
  ui::Window* window = drivenWindow();
  auto cell = (*table)->cellForRow(*ip);
  // A row whose cell is not in reach is scrolled, without animation, to the middle, and the table
  // is laid out so its cell exists before it is checked.
  if (!cell || !window || !reachable(*window, *cell)) {
    (*table)->scrollToRow(*ip, ui::ScrollPosition::Middle, false);
    (*table)->layoutIfNeeded();
    cell = (*table)->cellForRow(*ip);
  }
  // A row whose cell (or anything holding it) ignores touches cannot be tapped by a person.
  for (const ui::View* v = cell.get(); v; v = v->superview())
    if (!v->isUserInteractionEnabled())
      return failure("row " + std::to_string(section) + " " + std::to_string(rowIndex) + " ignores touches");
  (*table)->userTappedRow(*ip);
  settle();
  return Ok{};
}

// Brings the row to the top of the frontmost table without animating and without selecting it.
Status scroll(int section, int rowIndex) {
  auto table = visibleTable();
  if (!table) return table.error();
  auto ip = checkedRow(**table, section, rowIndex);
  if (!ip) return ip.error();
  (*table)->scrollToRow(*ip, ui::ScrollPosition::Top, false);
  settle();
  return Ok{};
}

Status back() {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  window->layoutIfNeeded();
  auto bar = frontmost<ui::NavigationBar>(*window);
  if (!bar) return failure(outOfReach<ui::NavigationBar>(*window, "navigation bar"));
  // The standard back button is used when it is in reach.
  if (auto button = bar->backButton(); button && reachable(*window, *button)) return tapView(button);
  // Screens that put their own arrow where the back button goes (a left item on a screen that
  // was pushed or presented): the arrow is the way back.
  for (auto& c : allControllers(*window)) {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(c);
    if (!nav || nav->navigationBarView() != bar) continue;
    bool deeper = nav->viewControllers().size() > 1 || nav->presentingViewController() != nullptr;
    auto top = bar->topItem();
    if (deeper && top && top->leftBarButtonItem() && top->leftBarButtonItems().size() == 1) {
      top->leftBarButtonItem()->press();
      settle();
      return Ok{};
    }
  }
  return failure("the navigation bar on screen has no back button");
}

namespace {

// Unlike reachableViews, this does not test what sits over the centre. The last web view in tree
// order that is visible and has a non-empty visible part wins.
Result<std::shared_ptr<ui::WebView>> visibleWebView() {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow().error();
  window->layoutIfNeeded();
  // Seen, even when something (a spinner) sits over its centre: the front one.
  std::shared_ptr<ui::WebView> front;
  for (auto& v : ui::findViews(windowRoot(*window),
                               [](const ui::View& v) { return dynamic_cast<const ui::WebView*>(&v); }))
    if (v->isVisibleInTree() && !visibleRect(*v, *window).isEmpty())
      front = std::static_pointer_cast<ui::WebView>(v);
  if (!front) return Error{"automation", 1, "no web view is showing"};
  return front;
}

}  // namespace

// Gives the page's address when it has one; otherwise the HTML it loaded.
Result<std::string> webPage() {
  auto web = visibleWebView();
  if (!web) return web.error();
  return (*web)->url().empty() ? (*web)->loadedHTML() : (*web)->url();
}

// Fails the current load of the front web view with a "web" error that carries the trimmed
// message. A false answer from failLoad means there is no page to fail.
Status webFail(const std::string& message) {
  auto web = visibleWebView();
  if (!web) return web.error();
  if (!(*web)->failLoad(Error{"web", 1, trimmed(message)}))
    return failure("the web view on screen has no page");
  settle();
  return Ok{};
}

Status rotate(const std::string& orientation) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  // Maps the script's orientation names to the toolkit's orientations; any other name gets the
  // usage message.
  static const std::pair<const char*, ui::InterfaceOrientation> names[] = {
      {"portrait", ui::InterfaceOrientation::Portrait},
      {"landscape-left", ui::InterfaceOrientation::LandscapeLeft},
      {"landscape-right", ui::InterfaceOrientation::LandscapeRight},
      {"upside-down", ui::InterfaceOrientation::PortraitUpsideDown},
  };
  std::string wanted = trimmed(orientation);
  for (const auto& [name, o] : names) {
    if (wanted != name) continue;
    // The screen on view may keep its orientation: the phone turns, the screen does not.
    window->rotate(o);
    settle();
    return Ok{};
  }
  return failure("usage: rotate portrait|landscape-left|landscape-right|upside-down");
}

// Renders the window into the file at the given path. A write error is passed on with its message.
Status shot(const std::string& path) {
  ui::Window* window = drivenWindow();
  if (!window) return noWindow();
  if (trimmed(path).empty()) return failure("usage: shot <file.png>");
  auto written = render::writeScreenshot(*window, path);
  if (!written) return failure("cannot write the screenshot: " + written.error().message);
  return Ok{};
}

// Passes when the wanted text is part of any text in reach. For example, "Saved" passes on "Saved
// 3 items".
Status expectText(const std::string& text) {
  std::string wanted = trimmed(text);
  if (wanted.empty()) return failure("usage: expect <text>");
  auto texts = visibleTexts();
  for (const auto& t : texts)
    if (t.find(wanted) != std::string::npos) return Ok{};
  std::string seen;
  for (const auto& t : texts) {
    if (seen.size() > 400) {
      seen += ", ...";
      break;
    }
    seen += (seen.empty() ? "" : ", ") + quoted(t);
  }
  return failure(quoted(wanted) + " is not on the screen" +
                 (seen.empty() ? " (nothing is)" : "; on screen: " + seen));
}

namespace {

// Turns a Status into a command result: its error, or an empty output on success.
Result<std::string> done(const Status& s) {
  if (!s) return s.error();
  return std::string();
}

// Usage errors use the "command" domain and code 4, apart from the driver's code 1.
Error usage(const std::string& u) { return Error{"command", 4, "usage: " + u}; }

// row and scroll share this parsing: exactly two integer arguments, or the usage message for that
// command.
Result<std::string> rowCommand(const Command& c, bool select) {
  const char* u = select ? "row <section> <row>" : "scroll <section> <row>";
  if (c.args.size() != 2) return usage(u);
  auto s = parseInteger(c.args[0]), r = parseInteger(c.args[1]);
  if (!s || !r) return usage(u);
  return done(select ? row(*s, *r) : scroll(*s, *r));
}

}  // namespace

// call_once makes any further call do nothing, so no command is registered twice. The built-in
// commands are registered before these.
void registerScreenCommands() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerBuiltinCommands();
    registerCommand(
        "screen",
        [](const Command& c) -> Result<std::string> {
          if (!c.args.empty()) return usage("screen");
          return screenDump();
        },
        "screen", "the visible screen as an indented tree of views");
    registerCommand(
        "tap",
        [](const Command& c) -> Result<std::string> {
          // "tap #3 2", "tap @pin 2", "tap \"Salvează\" 2": the n-th of several. An unquoted text
          // ending in a number is just a text ("tap Loc 2").
          if (c.args.size() == 2) {
            auto n = parseInteger(c.args[1]);
            const std::string& first = c.args[0];
            bool marked = !first.empty() && (first[0] == '#' || first[0] == '@');
            // The command's raw text starting with a quote means the text was quoted, so a
            // trailing number is taken as n.
            bool quoted = !c.rest.empty() && c.rest[0] == '"';
            if (n && (marked || quoted)) {
              // n counts from 1, so 0 or a negative n is a usage error.
              if (*n < 1) return usage("tap <text>|#<tag>|@<image> [<n> from 1]");
              return done(tap(first, *n));
            }
          }
          // Otherwise the whole raw text is the target, number included.
          return done(tap(c.rest));
        },
        "tap <text>|#<tag>|@<image> [<n>]",
        "tap the one visible, enabled view showing the text, carrying the tag or showing the image (or the "
        "n-th)");
    registerCommand(
        "tap-at",
        [](const Command& c) -> Result<std::string> {
          auto x = parseNumber(c.arg(0)), y = parseNumber(c.arg(1));
          // The argument count is checked along with both numbers, so an extra argument is a usage
          // error.
          if (c.args.size() != 2 || !x || !y) return usage("tap-at <x> <y>");
          return done(tapAt(*x, *y));
        },
        "tap-at <x> <y>", "a tap at a point of the screen (in points)");
    registerCommand(
        "key",
        [](const Command& c) -> Result<std::string> {
          if (c.args.size() != 1) return usage("key return|search|delete");
          return done(key(c.args[0]));
        },
        "key return|search|delete", "a key of the keyboard: its return (search) key, or delete");
    registerCommand(
        "type", [](const Command& c) { return done(type(c.rest)); }, "type <text>",
        "type into the field being edited");
    registerCommand(
        "toolbar",
        [](const Command& c) -> Result<std::string> {
          if (c.rest.empty()) return usage("toolbar next|previous|done|<title>");
          return done(toolbar(c.rest));
        },
        "toolbar next|previous|done|<title>", "press the keyboard toolbar");
    registerCommand(
        "tab",
        [](const Command& c) -> Result<std::string> {
          auto n = parseInteger(c.arg(0));
          if (c.args.size() != 1 || !n) return usage("tab <n>");
          return done(tab(*n));
        },
        "tab <n>", "select tab n (from 0)");
    registerCommand(
        "drawer",
        [](const Command& c) -> Result<std::string> {
          if (c.args.size() != 1) return usage("drawer left|right|close");
          return done(drawer(c.args[0]));
        },
        "drawer left|right|close", "open a drawer or close it");
    registerCommand(
        "alert",
        [](const Command& c) -> Result<std::string> {
          if (c.rest.empty()) return usage("alert <button title>");
          return done(alert(c.rest));
        },
        "alert <button title>", "answer the alert on top");
    registerCommand(
        "sheet",
        [](const Command& c) -> Result<std::string> {
          if (c.rest.empty()) return usage("sheet <button title>");
          return done(sheet(c.rest));
        },
        "sheet <button title>", "answer the action sheet on top");
    registerCommand(
        "picker",
        [](const Command& c) -> Result<std::string> {
          if (c.rest.empty()) return usage("picker <row title>");
          return done(picker(c.rest));
        },
        "picker <row title>", "choose a row of the picker on screen");
    registerCommand(
        "swipe",
        [](const Command& c) -> Result<std::string> {
          if (c.args.size() != 1) return usage("swipe left|right|up|down");
          return done(swipe(c.args[0]));
        },
        "swipe left|right|up|down", "swipe the front scroll view by one screenful");
    registerCommand(
        "pull",
        [](const Command& c) -> Result<std::string> {
          if (!c.args.empty()) return usage("pull");
          return done(pull());
        },
        "pull", "pull the visible table to refresh it");
    registerCommand(
        "row", [](const Command& c) { return rowCommand(c, true); }, "row <section> <row>",
        "tap a row of the visible table");
    registerCommand(
        "scroll", [](const Command& c) { return rowCommand(c, false); }, "scroll <section> <row>",
        "scroll the visible table to a row");
    registerCommand(
        "back",
        [](const Command& c) -> Result<std::string> {
          if (!c.args.empty()) return usage("back");
          return done(back());
        },
        "back", "the back button of the visible navigation bar");
    registerCommand(
        "shot",
        [](const Command& c) -> Result<std::string> {
          if (c.rest.empty()) return usage("shot <file.png>");
          return done(shot(c.rest));
        },
        "shot <file.png>", "a screenshot of the window");
    registerCommand(
        "rotate",
        [](const Command& c) -> Result<std::string> {
          if (c.args.size() != 1) return usage("rotate portrait|landscape-left|landscape-right|upside-down");
          return done(rotate(c.args[0]));
        },
        "rotate portrait|landscape-left|landscape-right|upside-down",
        "turn the phone (the screen on view turns when it supports the orientation)");
    registerCommand(
        "web",
        [](const Command& c) -> Result<std::string> {
          const char* u = "web html|fail <message>";
          // "web html" must have no further arguments.
          if (c.arg(0) == "html" && c.args.size() == 1) return webPage();
          if (c.arg(0) == "fail" && c.args.size() >= 2)
            return done(webFail(c.rest.substr(c.rest.find("fail") + 4)));
          return usage(u);
        },
        "web html|fail <message>",
        "the page of the web view on screen (its HTML, or its address), or fail its load");
    registerCommand(
        "expect", [](const Command& c) { return done(expectText(c.rest)); }, "expect <text>",
        "fail unless the text is on the screen");
  });
}

}  // namespace fm::automation
