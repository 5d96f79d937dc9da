#pragma once

// Driving the simulated phone as a person would: find what is on screen by its text or tag,
// tap it, type into the field being edited, press the keyboard toolbar, switch tabs, open a
// drawer, answer alerts and sheets, pull a list, tap a row, go back, take a screenshot. Every
// action works on the application's key window and runs the main queue until it is idle, so
// what the tap caused is on screen when the call returns. Nothing moves the clock but wait().
//
// The same actions are commands of the script language (registerScreenCommands()).

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace fm::automation {

// The window driven: the application's key window.
ui::Window* drivenWindow();

// The visible screen as an indented text tree, one view a line:
//   Label (10,20 300x21) "Harta" #2 disabled first-responder
// Frames are in the superview's coordinates; hidden views show as "hidden" without their
// subviews. The window's line ends with its last whole-screen transition, if any:
//   Window (0,0 320x568) transition push from-bottom 0.3s ease-in-ease-out running
std::string screenDump();
std::string dumpView(const ui::View& view);

// The views a person can see and reach that show `text` (an empty field by its placeholder),
// or carry `tag`. Nested matches count once (the outermost).
std::vector<ui::ViewRef> findVisibleByText(const std::string& text);
std::vector<ui::ViewRef> findVisibleByTag(int tag);
// Bar items and buttons showing the bundle image `name` ("name", "name.png").
std::vector<ui::ViewRef> findVisibleByImage(const std::string& name);
// Every text on screen, in drawing order (for error messages and "expect").
std::vector<std::string> visibleTexts();

// tap <text> | tap #<tag> | tap @<image>: taps the centre of the one visible, enabled view
// that matches.
// With `nth` (from 1): the n-th of the matches in the order `screen` lists them.
Status tap(const std::string& target, int nth = 0);
// A tap at a point of the window (points), whatever is there.
Status tapAt(double x, double y);
// The keyboard's "return" key (also "search": the same key, labelled for search fields) or
// "delete", for the first responder.
Status key(const std::string& name);
Status tapView(const ui::ViewRef& view);
// Types into the first responder (a text field or text view).
Status type(const std::string& text);
// The keyboard's accessory toolbar: "next", "previous", "done", or an item's title.
Status toolbar(const std::string& which);
// Selects tab `index` of the visible tab bar, as a tap on its button.
Status tab(int index);
// Opens the left or right drawer, or closes it ("left", "right", "close"). Opening from a
// closed drawer presses the visible screen's own drawer button when one is in reach (named by
// setDrawerButtonImages), so the screen's own handling runs; otherwise the container is moved
// directly.
Status drawer(const std::string& which);
// The bundle images of the application's drawer buttons (left, right).
void setDrawerButtonImages(const std::string& left, const std::string& right);
// Answers the alert (or the action sheet) on top by a button title.
Status alert(const std::string& buttonTitle);
Status sheet(const std::string& buttonTitle);
// Chooses the row with that title in the picker on screen (the one riding on the keyboard, or
// the front one), as a person turning the wheel to it: the picker's delegate is told.
Status picker(const std::string& rowTitle);
// A person's swipe over the front scroll view that can move that way ("left" brings in what
// is to the right, as a finger moving left does): one screenful, settling on a page when the
// view pages.
Status swipe(const std::string& direction);
// Pulls the visible table's refresh control.
Status pull();
// Taps the row (scrolling it into view first) / scrolls it to the top of the visible table.
Status row(int section, int rowIndex);
Status scroll(int section, int rowIndex);
// The back button of the visible navigation bar.
Status back();
// The front web view on screen: its loaded HTML (or the address it loaded), and a failure of
// its load (its delegate hears webViewDidFailLoad with the message).
Result<std::string> webPage();
Status webFail(const std::string& message);
// Turns the phone ("portrait", "landscape-left", "landscape-right", "upside-down"); the screen
// on view turns (animated, on the clock) when it supports the orientation.
Status rotate(const std::string& orientation);
// A screenshot of the window.
Status shot(const std::string& path);
// Fails unless the text is on screen.
Status expectText(const std::string& text);

// Runs the main queue until nothing is pending now (no clock movement).
void settle();

// Registers the commands above (screen, tap, type, toolbar, tab, drawer, alert, sheet, picker,
// swipe, pull, row, scroll, back, shot, expect) together with the built-in ones. Idempotent.
void registerScreenCommands();

}  // namespace fm::automation
