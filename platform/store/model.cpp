#include "platform/store/model.h"

#include <cctype>
#include <set>

namespace fm::store {

namespace {

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string markedColumn(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      out += '$';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

Error modelError(std::string message) { return Error{"store", 10, std::move(message)}; }

}  // namespace

bool isValidName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  auto c0 = static_cast<unsigned char>(name[0]);
  if (!std::isalpha(c0)) return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_')) return false;
  }
  return true;
}

Entity::Entity(std::string name, std::vector<Attribute> attributes, ObjectFactory factory)
    : name_(std::move(name)), attributes_(std::move(attributes)), factory_(std::move(factory)) {}

int Entity::indexOf(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? -1 : it->second;
}

const Attribute* Entity::attribute(std::string_view key) const {
  int i = indexOf(key);
  return i < 0 ? nullptr : &attributes_[static_cast<std::size_t>(i)];
}

Result<std::shared_ptr<const Model>> Model::make(std::string name, std::vector<Entity> entities) {
  std::set<std::string> entityNames;
  for (Entity& entity : entities) {
    if (!isValidName(entity.name_)) return modelError("invalid entity name \"" + entity.name_ + "\"");
    if (!entityNames.insert(lowerAscii(entity.name_)).second)
      return modelError("duplicate entity \"" + entity.name_ + "\"");
    std::unordered_map<std::string, int> folded;
    entity.index_.clear();
    for (std::size_t i = 0; i < entity.attributes_.size(); ++i) {
      const std::string& attr = entity.attributes_[i].name;
      if (!isValidName(attr)) return modelError("invalid attribute name \"" + attr + "\" in " + entity.name_);
      if (!entity.index_.emplace(attr, static_cast<int>(i)).second)
        return modelError("duplicate attribute \"" + attr + "\" in " + entity.name_);
      ++folded[lowerAscii(attr)];
    }
    entity.columns_.clear();
    for (const Attribute& attr : entity.attributes_)
      entity.columns_.push_back(folded[lowerAscii(attr.name)] > 1 ? markedColumn(attr.name) : attr.name);
  }
  auto model = std::shared_ptr<Model>(new Model());
  model->name_ = std::move(name);
  model->entities_ = std::move(entities);
  return std::shared_ptr<const Model>(std::move(model));
}

int Model::entityIndex(std::string_view name) const {
  for (std::size_t i = 0; i < entities_.size(); ++i)
    if (entities_[i].name() == name) return static_cast<int>(i);
  return -1;
}

const Entity* Model::entity(std::string_view name) const {
  int i = entityIndex(name);
  return i < 0 ? nullptr : &entities_[static_cast<std::size_t>(i)];
}

}  // namespace fm::store
