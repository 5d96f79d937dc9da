#pragma once

namespace tk {

// Registers the interface resources of the three information pages (once).
void declareInfoPagesLayouts();

}  // namespace tk
