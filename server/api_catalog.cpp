// The fixed catalogues: the form fields of each place type and the districts.

#include "server/store.h"

namespace fishmap::server {

Reply Store::typeFields(const FormBody& form) {
  const auto type = parseId(form.get("typeId"));
  if (!type) return {400, refusal("Tipul de locație nu este valid.")};
  std::lock_guard lock(mutex_);
  fm::Value list = fm::Value::newList();
  Statement q(db_.handle(),
              "SELECT field_id, name, options FROM type_fields WHERE type_id = ? ORDER BY position");
  q.bind({*type});
  while (q.step()) {
    list.append(fm::Value::dict(
        {{"id", q.integer(0)}, {"name", q.text(1)}, {"options", q.text(2)}, {"type_id", *type}}));
  }
  if (q.failed()) return {500, refusal("Eroare internă a serverului.")};
  if (list.count() == 0) {
    fm::Value reply = refusal("Tipul de locație nu este cunoscut.");
    reply.set("locationsTypeFields", list);
    return {200, reply};
  }
  return {200, fm::Value::dict({{"valid", true}, {"locationsTypeFields", list}})};
}

Reply Store::districts(const FormBody& form) {
  // The districts never change; the member's id and the date only have to be well formed.
  for (const char* key : {"userId", "uid"}) {
    if (form.has(key) && !parseId(form.get(key)))
      return {400, refusal("Identificatorul membrului nu este valid.")};
  }
  if (!parseDay(form.get("date"))) return {400, refusal("Data cererii nu are forma aaaallzz.")};
  std::lock_guard lock(mutex_);
  fm::Value list = fm::Value::newList();
  Statement q(db_.handle(), "SELECT id, name FROM districts ORDER BY id");
  while (q.step()) list.append(fm::Value::dict({{"id", q.integer(0)}, {"name", q.text(1)}}));
  if (q.failed()) return {500, refusal("Eroare internă a serverului.")};
  return {200, fm::Value::dict({{"valid", true}, {"locationsDistricts", list}})};
}

}  // namespace fishmap::server
