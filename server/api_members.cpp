// Members, accounts and notifications.

#include "platform/foundation/json.h"
#include "server/passwords.h"
#include "server/store.h"

namespace fishmap::server {

namespace {

constexpr const char* kWrongCredentials = "Username sau parolă incorectă.";
constexpr std::size_t kMaxNameLength = 100;
constexpr std::size_t kMaxPasswordLength = 256;

std::string lowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

Reply Store::members(const FormBody& form) {
  const auto day = parseDay(form.get("date"));
  if (!day) return {400, refusal("Data cererii nu are forma aaaallzz.")};
  return listReply("members", " AND confirmed = 1", firstDayToSend(*day), "users", &Store::publicMember);
}

Reply Store::signInChecked(const std::string& emailText, const std::string& password, bool social) {
  const std::string email = lowerAscii(emailText);
  std::optional<Account> account;
  {
    // The digest is computed outside the lock: it is the slow part and needs nothing shared.
    std::lock_guard lock(mutex_);
    account = accountByEmail(email);
  }
  bool accepted = false;
  if (!account) {
    verifyPassword(password, dummyHash_);
  } else if (social) {
    if (account->method == "facebook") {
      accepted = options_.socialPasswordMd5.empty()
                     ? verifyPassword(password, account->password)
                     : constantTimeEquals(password, options_.socialPasswordMd5);
    }
  } else if (account->method == "app") {
    accepted = verifyPassword(password, account->password);
  } else {
    verifyPassword(password, dummyHash_);
  }
  if (!accepted) return {200, refusal(kWrongCredentials)};
  if (!account->confirmed) {
    return {200, refusal("Contul nu este încă activat. Deschideți linkul de confirmare primit pe e-mail.")};
  }
  return {200, fm::Value::dict({{"valid", true}, {"user", userRecord(*account)}})};
}

Reply Store::signIn(const FormBody& form) {
  return signInChecked(form.get("email"), form.get("password"), false);
}

Reply Store::socialSignIn(const FormBody& form) {
  return signInChecked(form.get("email"), form.get("password"), true);
}

Reply Store::createAccount(const FormBody& form, bool social) {
  const std::string email = lowerAscii(form.get("email"));
  const std::string& password = form.get("password");
  const std::string& first = form.get("firstname");
  const std::string& last = form.get("lastname");
  if (!looksLikeEmail(email)) return {200, refusal("Adresa de e-mail nu este validă.")};
  if (isBlank(first) || isBlank(last) || characterCount(first) > kMaxNameLength ||
      characterCount(last) > kMaxNameLength) {
    return {200, refusal("Numele și prenumele sunt obligatorii (cel mult 100 de caractere).")};
  }
  if (password.size() > kMaxPasswordLength) return {200, refusal("Parola este prea lungă.")};
  std::string username;
  std::string facebookId;
  if (social) {
    facebookId = form.get("facebookid");
    username = form.get("username");
    if (isBlank(facebookId) || facebookId.size() > 64) {
      return {200, refusal("Contul de Facebook nu are un identificator valid.")};
    }
    const bool passwordOk = options_.socialPasswordMd5.empty()
                                ? password.size() == 32
                                : constantTimeEquals(password, options_.socialPasswordMd5);
    if (!passwordOk) return {200, refusal("Înregistrarea prin Facebook nu a fost acceptată.")};
  } else {
    if (form.get("method") != "app") return {200, refusal("Metoda de înregistrare nu este cunoscută.")};
    if (characterCount(password) < 8) return {200, refusal("Parola trebuie să aibă minim 8 caractere.")};
  }
  if (isBlank(username) || characterCount(username) > kMaxNameLength) username = first + " " + last;

  const std::string hash = hashPassword(password, options_.passwordIterations);
  if (hash.empty()) return {500, refusal("Eroare internă a serverului.")};
  const std::string token = social ? std::string() : randomToken(24);

  std::lock_guard lock(mutex_);
  if (accountByEmail(email)) return {200, refusal("Există deja un cont cu această adresă de e-mail.")};
  Transaction tx(db_);
  if (!tx.begun()) return {500, refusal("Eroare internă a serverului.")};
  const int day = today();
  Statement insert(
      db_.handle(),
      "INSERT INTO members(email, method, password, confirmed, confirm_hash, first_name, last_name,"
      " changed_day, doc) VALUES(?, ?, ?, ?, ?, ?, ?, ?, '{}')");
  insert.bind(
      {email, std::string(social ? "facebook" : "app"), hash, static_cast<std::int64_t>(social ? 1 : 0),
       social ? SqlValue(nullptr) : SqlValue(sha256Hex(token)), first, last, static_cast<std::int64_t>(day)});
  if (!insert.run()) return {500, refusal("Eroare internă a serverului.")};
  const std::int64_t id = db_.lastInsertId();
  const fm::Value doc = fm::Value::dict({
      {"id", id},
      {"nume", first + " " + last},
      {"username", username},
      {"facebook_id", facebookId},
      {"data_inregistrare", std::to_string(now())},
      {"profile_image", ""},
      {"numberofcomments", 0},
      {"numberofpictures", 0},
      {"numberofmovies", 0},
      {"locatii", fm::Value::newList()},
      {"images", fm::Value::newList()},
      {"largeimages", fm::Value::newList()},
      {"movies", fm::Value::newList()},
      {"medalii", fm::Value::newList()},
  });
  if (!saveMemberDoc(id, doc) || !tx.commit()) return {500, refusal("Eroare internă a serverului.")};
  if (social) {
    auto account = accountById(id);
    if (!account) return {500, refusal("Eroare internă a serverului.")};
    return {200, fm::Value::dict({{"valid", true}, {"user", userRecord(*account)}})};
  }
  const std::string link = base_ + "/mobileApi/users/confirmAccount?token=" + token;
  links_.push_back(link);
  log("Link de confirmare pentru contul " + std::to_string(id) + ": " + link);
  return {200, fm::Value::dict({{"valid", true}})};
}

Reply Store::signUp(const FormBody& form) { return createAccount(form, false); }
Reply Store::socialSignUp(const FormBody& form) { return createAccount(form, true); }

Reply Store::confirm(const std::string& token) {
  if (token.size() != 48) return {404, refusal("Linkul de confirmare nu este valid.")};
  std::lock_guard lock(mutex_);
  Statement q(db_.handle(), "SELECT id FROM members WHERE confirm_hash = ? AND confirmed = 0");
  q.bind({sha256Hex(token)});
  if (!q.step()) return {404, refusal("Linkul de confirmare nu este valid sau a fost deja folosit.")};
  const std::int64_t id = q.integer(0);
  Statement u(db_.handle(),
              "UPDATE members SET confirmed = 1, confirm_hash = NULL, changed_day = ? WHERE id = ?");
  u.bind({static_cast<std::int64_t>(today()), id});
  if (!u.run()) return {500, refusal("Eroare internă a serverului.")};
  log("Contul " + std::to_string(id) + " a fost confirmat.");
  return {200,
          fm::Value::dict({{"valid", true}, {"message", "Contul a fost activat. Vă puteți autentifica."}})};
}

Reply Store::notifications(const FormBody& form) {
  const auto member = parseId(form.get("uid"));
  const auto day = parseDay(form.get("date"));
  if (!member) return {400, refusal("Identificatorul membrului nu este valid.")};
  if (!day) return {400, refusal("Data cererii nu are forma aaaallzz.")};
  std::lock_guard lock(mutex_);
  fm::Value list = fm::Value::newList();
  Statement q(db_.handle(),
              "SELECT id, type, day, value FROM notifications WHERE member_id = ? AND day >= ? ORDER BY day "
              "DESC, id DESC");
  q.bind({*member, static_cast<std::int64_t>(firstDayToSend(*day))});
  while (q.step()) {
    list.append(fm::Value::dict({{"id", q.integer(0)},
                                 {"type", q.text(1)},
                                 {"date", std::to_string(q.integer(2))},
                                 {"value", q.text(3)}}));
  }
  if (q.failed()) return {500, refusal("Eroare internă a serverului.")};
  return {200, fm::Value::dict({{"valid", true}, {"notifications", list}})};
}

}  // namespace fishmap::server
