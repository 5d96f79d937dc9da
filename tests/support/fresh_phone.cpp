#include "tests/support/fresh_phone.h"

#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/store_stack.h"
#include "map/markers/tk_map_marker.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/settings.h"
#include "platform/maps/service.h"
#include "platform/social/session.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/toolbar.h"

namespace tk::testing {

namespace runloop = fm::dispatch::runloop;

void resetPhoneProcess() {
  runloop::setClockMode(runloop::ClockMode::Manual);
  runloop::reset();
  fm::log::setEcho(false);
  fm::phone::setSystemVersion(7.0);
  fm::reloadSettings();
  fm::ui::reloadStringTables();
  fm::ui::Image::clearCache();
  fm::ui::Screen::main().reset();
  fm::ui::Application::shared().reset();
  fm::ui::NotificationCenter::defaultCenter().reset();
  fm::ui::NavigationBar::appearance() = {};
  fm::ui::TabBarItem::appearance() = {};
  fm::ui::Toolbar::appearance() = {};
  fm::maps::resetServiceForTesting();
  fm::social::Session::resetForTests();
  ZPTManager::resetForTests();
  // A new process opens the store of the phone's home afresh and starts with empty lists.
  StoreStack::setShared(nullptr);
  for (SharedList* list :
       {&TKLocationsMutableArray::locationsArray(), &TKLocationsMutableArray::friendsArray(),
        &TKLocationsMutableArray::searchedLocationsArray(), &TKLocationsMutableArray::locationsType(),
        &TKLocationsMutableArray::searchString(), &TKLocationsMutableArray::coordinateToZoomTo(),
        &TKLocationsMutableArray::dummyForCrapWork()})
    list->removeAll();
  TKMapMarker::resetForTesting();
}

void endPhoneLaunch() {
  // Managers retired by a reset stay alive (someone may hold one), and with them the views they
  // keep: let the views go first.
  ZPTManager& state = ZPTManager::sharedManager();
  state.setMainTabMenu(nullptr);
  state.setAccountPage(nullptr);
  state.setMapView(nullptr);
  state.setMapViewAddLocation(nullptr);
  fm::ui::Application::shared().reset();
  fm::social::Session::resetForTests();
}

}  // namespace tk::testing
