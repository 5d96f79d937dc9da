#pragma once

// Interface resources declared as a layout: each resource is one short file beside its screen
// that reads like a picture of it (views with frames, their subviews, tags, texts, outlets and
// actions) and registers itself under its name with the mechanism of interface_resources.h.
//
//   // members/login/login_layout.cpp
//   #include "members/login/login_view_controller.h"
//   #include "platform/ui/layout.h"
//
//   namespace tk {
//   using namespace fm::ui;
//   using namespace fm::ui::layout;
//   using Owner = TKLoginViewController;
//
//   void declareLoginLayout() {
//     declareOnce("TKLoginViewController", [] {
//       return items(
//           view<View>({0, 0, 320, 568}).background(colors::white()).children(
//               view<ImageView>({110, 40, 100, 40}).image("trelvikLogo.png"),
//               view<TextField>({20, 120, 280, 40}).tag(212).placeholder("E-mail")
//                   .outlet(&Owner::emailField),
//               view<Button>({20, 300, 280, 44}).title("Autentificare")
//                   .action(&Owner::loginPressed)));
//     });
//   }
//   }  // namespace tk
//
//   // login_view_controller.cpp: the constructor calls declareLoginLayout() before the view
//   // loads (static libraries drop files nobody calls, so a file cannot register itself).
//
// Outlets and actions name a member of a class: `&Owner::emailField` (a shared_ptr or weak_ptr
// field, or a setter taking the view) and `&Owner::loginPressed` (a method taking nothing or the
// sending Control&). They go to the resource's owner when it is of that class, else to the
// first top-level object of it (a cell resource whose labels are the cell's own outlets); with
// no such object they stay unconnected, and a console line says so unless the owner is absent.
// Actions hold their target weakly. Anything the few shorthands do not cover goes in
// `.set([](Label& l) { ... })`. Top-level objects that are not views: `object<T>()`.

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/interface_resources.h"
#include "platform/ui/view.h"

namespace fm::ui::layout {

// One loading of a resource: its owner, its top-level objects, and the connections that are made
// once every object exists.
class Loading {
 public:
  Loading(std::string name, InterfaceObjectRef owner) : name_(std::move(name)), owner_(std::move(owner)) {}

  const std::string& name() const { return name_; }
  const InterfaceObjectRef& owner() const { return owner_; }
  const TopLevelObjects& objects() const { return objects_; }

  // Where an outlet or action of class O goes: the owner if it is an O, else the first
  // top-level object that is.
  template <class O>
  std::shared_ptr<O> target() const {
    if (auto o = std::dynamic_pointer_cast<O>(owner_)) return o;
    for (const auto& object : objects_)
      if (auto o = std::dynamic_pointer_cast<O>(object)) return o;
    return nullptr;
  }
  // A console line for a connection with no object to go to (none when the owner is absent:
  // a resource loaded without owner leaves the owner's connections out on purpose).
  void unconnected(const std::string& what) const;

  // Internal: used by the declarations and by declare().
  void addObject(InterfaceObjectRef object) { objects_.push_back(std::move(object)); }
  void later(std::function<void(Loading&)> connection) { connections_.push_back(std::move(connection)); }
  void connect();

 private:
  std::string name_;
  InterfaceObjectRef owner_;
  TopLevelObjects objects_;
  std::vector<std::function<void(Loading&)>> connections_;
};

// A declared object of any kind, as the resource's list and a view's children hold it.
using Item = std::function<InterfaceObjectRef(Loading&)>;

namespace detail {
template <class M, class C>
C classOf(M C::*);
template <class Member>
using ClassOf = decltype(classOf(std::declval<Member>()));
}  // namespace detail

// The declaration of one object of type T: how it is made, what is set on it, what it holds
// and what it connects to.
template <class T>
class Element {
 public:
  explicit Element(std::function<std::shared_ptr<T>()> make) : make_(std::move(make)) {}

  // Any property the shorthands below leave out.
  Element& set(std::function<void(T&)> apply) {
    steps_.push_back(std::move(apply));
    return *this;
  }

  // The owner's (or a top-level object's) member that receives this object.
  template <class Member>
  Element& outlet(Member member) {
    using O = detail::ClassOf<Member>;
    connections_.push_back([member](const std::shared_ptr<T>& self, Loading& loading) {
      auto target = loading.template target<O>();
      if (!target) return loading.unconnected("an outlet");
      if constexpr (std::is_member_function_pointer_v<Member>)
        std::invoke(member, *target, self);
      else
        std::invoke(member, *target) = self;
    });
    return *this;
  }

  // A method of the owner (or of a top-level object) run for a control event.
  template <class Method>
  Element& action(Method method,
                  ControlEvent event = ControlEvent::TouchUpInside) requires std::derived_from<T, Control> {
    using O = detail::ClassOf<Method>;
    connections_.push_back([method, event](const std::shared_ptr<T>& self, Loading& loading) {
      auto target = loading.template target<O>();
      if (!target) return loading.unconnected("an action");
      std::weak_ptr<O> weak = target;
      self->addAction(event, [weak, method](Control& sender) {
        auto o = weak.lock();
        if (!o) return;
        if constexpr (std::is_invocable_v<Method, O&, Control&>)
          std::invoke(method, *o, sender);
        else
          std::invoke(method, *o);
      });
    });
    return *this;
  }

  // Subviews, bottom to top.
  template <class... Children>
  Element& children(Children&&... views) requires std::derived_from<T, View> {
    (children_.push_back(Item(std::forward<Children>(views))), ...);
    return *this;
  }

  // Shorthands for what layouts set most.
  Element& tag(int tag) requires std::derived_from<T, View> {
    return set([tag](T& v) { v.setTag(tag); });
  }
  Element& background(Color color) requires std::derived_from<T, View> {
    return set([color](T& v) { v.setBackgroundColor(color); });
  }
  Element& hidden(bool hidden = true) requires std::derived_from<T, View> {
    return set([hidden](T& v) { v.setHidden(hidden); });
  }
  Element& alpha(double alpha) requires std::derived_from<T, View> {
    return set([alpha](T& v) { v.setAlpha(alpha); });
  }
  Element& autoresizing(int mask) requires std::derived_from<T, View> {
    return set([mask](T& v) { v.setAutoresizingMask(mask); });
  }
  Element& contentMode(ContentMode mode) requires std::derived_from<T, View> {
    return set([mode](T& v) { v.setContentMode(mode); });
  }
  Element& interaction(bool enabled) requires std::derived_from<T, View> {
    return set([enabled](T& v) { v.setUserInteractionEnabled(enabled); });
  }
  Element& text(std::string text) requires requires(T& v) { v.setText(std::string()); }
  {
    return set([text = std::move(text)](T& v) { v.setText(text); });
  }
  Element& placeholder(std::string text) requires requires(T& v) { v.setPlaceholder(std::string()); }
  {
    return set([text = std::move(text)](T& v) { v.setPlaceholder(text); });
  }
  Element& font(Font font) requires requires(T& v) { v.setFont(std::declval<Font>()); }
  {
    return set([font = std::move(font)](T& v) { v.setFont(font); });
  }
  Element& textColor(Color color) requires requires(T& v) { v.setTextColor(std::declval<Color>()); }
  {
    return set([color](T& v) { v.setTextColor(color); });
  }
  // A button's title, or anything else titled per control state.
  Element& title(std::string title, int state = control_state::Normal) requires requires(T& v) {
    v.setTitle(std::string(), int());
  }
  {
    return set([title = std::move(title), state](T& v) { v.setTitle(title, state); });
  }
  // An image of the bundle by name: an image view's image, a button's image for a state.
  Element& image(std::string name, int state = control_state::Normal) requires requires(T& v) {
    v.setImage(ImageRef());
  } || requires(T& v) {
    v.setImage(ImageRef(), int());
  }
  {
    return set([name = std::move(name), state](T& v) {
      if constexpr (requires { v.setImage(ImageRef(), state); })
        v.setImage(Image::named(name), state);
      else
        v.setImage(Image::named(name));
    });
  }

  // Makes the object with everything declared; its connections wait for loading.connect().
  std::shared_ptr<T> build(Loading& loading) const {
    auto object = make_();
    for (const auto& step : steps_) step(*object);
    if constexpr (std::derived_from<T, View>) {
      for (const auto& child : children_) {
        auto made = child(loading);
        if (auto v = std::dynamic_pointer_cast<View>(made)) object->addSubview(v);
      }
    }
    for (const auto& c : connections_) loading.later([c, object](Loading& l) { c(object, l); });
    return object;
  }

  operator Item() const& {
    return [self = *this](Loading& loading) -> InterfaceObjectRef { return self.build(loading); };
  }
  operator Item() && {
    return [self = std::move(*this)](Loading& loading) -> InterfaceObjectRef { return self.build(loading); };
  }

 private:
  std::function<std::shared_ptr<T>()> make_;
  std::vector<std::function<void(T&)>> steps_;
  std::vector<Item> children_;
  std::vector<std::function<void(const std::shared_ptr<T>&, Loading&)>> connections_;
};

// A view of type V at a frame (its superview's coordinates); `args` go to V's constructor.
template <class V, class... Args>
Element<V> view(Rect frame, Args... args) {
  return Element<V>([frame, args...] {
    auto v = std::make_shared<V>(args...);
    v->setFrame(frame);
    return v;
  });
}

// A top-level object that is not a view.
template <class T, class... Args>
Element<T> object(Args... args) {
  return Element<T>([args...] { return std::make_shared<T>(args...); });
}

// The top-level objects of a resource, in order.
template <class... Items>
std::vector<Item> items(Items&&... declared) {
  std::vector<Item> out;
  (out.push_back(Item(std::forward<Items>(declared))), ...);
  return out;
}

// Registers the resource `name` (replacing one of that name).
void declare(const std::string& name, std::vector<Item> topLevel);
// Registers it on the first call only; `make` is not run when a resource of that name exists.
void declareOnce(const std::string& name, const std::function<std::vector<Item>()>& make);

}  // namespace fm::ui::layout
