#pragma once

// The data model of an object store: named entities, each with typed attributes. The store
// builds its tables, columns and SQL only from these names, so they are checked once here.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/result.h"

namespace fm::store {

enum class AttributeType {
  Integer,     // 64-bit integer
  Double,      // floating point
  Text,        // UTF-8 text
  Data,        // bytes
  JsonScalar,  // a number or a text, kept as the JSON type it arrived in
};

struct Attribute {
  std::string name;
  AttributeType type = AttributeType::Text;
  // Kept with an index of its own, for matches on it (an "id").
  bool indexed = false;
};

class StoredObject;
struct ObjectSeed;
// Makes the stored-object class of an entity (a subclass of StoredObject with typed getters).
using ObjectFactory = std::function<std::shared_ptr<StoredObject>(const ObjectSeed&)>;

class Entity {
 public:
  Entity(std::string name, std::vector<Attribute> attributes, ObjectFactory factory = {});

  const std::string& name() const { return name_; }
  const std::vector<Attribute>& attributes() const { return attributes_; }
  // The attribute's position, or -1 when the entity has no attribute of that name.
  int indexOf(std::string_view key) const;
  const Attribute* attribute(std::string_view key) const;
  const ObjectFactory& factory() const { return factory_; }
  // The column that holds an attribute. SQLite compares column names without case, and a model
  // may hold names that differ only in case ("email" and "eMail"): those are given columns
  // that mark each capital with '$', which no attribute name contains.
  const std::string& columnName(int index) const { return columns_[static_cast<std::size_t>(index)]; }

 private:
  friend class Model;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::string name_;
  std::vector<Attribute> attributes_;
  std::vector<std::string> columns_;
  std::unordered_map<std::string, int, Hash, std::equal_to<>> index_;
  ObjectFactory factory_;
};

class Model {
 public:
  // Checks the names (letters, digits and '_', not starting with a digit or '_'; entities
  // distinct without case; attributes distinct within their entity) and builds the model.
  static Result<std::shared_ptr<const Model>> make(std::string name, std::vector<Entity> entities);

  const std::string& name() const { return name_; }
  const std::vector<Entity>& entities() const { return entities_; }
  // -1 when there is no such entity.
  int entityIndex(std::string_view name) const;
  const Entity* entity(std::string_view name) const;
  const Entity& entityAt(int index) const { return entities_[static_cast<std::size_t>(index)]; }

 private:
  Model() = default;
  std::string name_;
  std::vector<Entity> entities_;
};

// Whether a name may be used for an entity or an attribute.
bool isValidName(std::string_view name);

}  // namespace fm::store
