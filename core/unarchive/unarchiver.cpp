#include "core/unarchive/unarchiver.h"

#include "platform/foundation/archive.h"

namespace tk {

fm::Value unarchiveToArray(const fm::Bytes& data) {
  auto decoded = fm::archive::decodeList(data);
  if (!decoded.ok() || !decoded->isList()) return fm::Value::newList();
  // A list of our own, so a change by the caller never reaches another reader's copy.
  return decoded->deepCopy();
}

fm::Value unarchiveToArray(const fm::Value& data) {
  if (!data.isData() || !data.dataRef()) return fm::Value::newList();
  return unarchiveToArray(*data.dataRef());
}

fm::Value listFromRecordValue(const fm::Value& value) {
  if (value.isList()) return value;
  return unarchiveToArray(value);
}

}  // namespace tk
