#pragma once

// Drawing the simulated phone's screen: a window's view tree, in order, at the screen's scale,
// with whatever covers it (a presented screen, alerts and sheets, the keyboard), into pixels
// or a PNG file. A screenshot shows the frames, colours, fonts and images the application set.

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/result.h"
#include "platform/render/bitmap.h"
#include "platform/ui/image.h"

namespace fm::ui {
class View;
class Window;
}  // namespace fm::ui

namespace fm::render {

// The whole window as a person sees it, at `scale` pixels per point (0: the main screen's).
// Pending layout is done first, as the screen would before it shows.
Bitmap renderWindow(ui::Window& window, double scale = 0);
// A screenshot of the window to a PNG file.
Status writeScreenshot(ui::Window& window, const std::string& path, double scale = 0);

// One view and its subviews, in its own bounds (not its window position), on a transparent
// background: what rendering a view's layer into an image gives.
Bitmap renderView(ui::View& view, double scale = 0);
// The same as an image of the platform's kind (the application turns views into images).
ui::ImageRef imageFromView(ui::View& view, double scale = 0);

// Modules with views of their own kind (the map) draw them: a painter answers an image of the
// view's own content at a scale (its bounds' size), or nothing when the view is not its kind.
// The renderer draws that image where the view's background would go, then the subviews.
using ContentPainter = std::function<ui::ImageRef(const ui::View& view, double scale)>;
// Returns an id for removeContentPainter.
int addContentPainter(ContentPainter painter);
void removeContentPainter(int id);

// Makes the platform's text measuring use the renderer's layout (called once at start by the
// host and by tests that size text): what is measured is then what is drawn.
void installTextMeasurer();

}  // namespace fm::render
