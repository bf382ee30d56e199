// The secret store: one value per (service, account).
#include "fake/state.hpp"

namespace platform_integration::fake {
namespace {

// Checks both switches for a change; `kind` names it in the log.
void check_writable_locked(State& s, Event::Kind kind, const std::string& subject) {
  // The service is checked first, so while it is unavailable a refusal meant for Op::SecretWrite
  // is not used up. Both failures are logged before they are thrown.
  if (auto message = s.failing_locked(Op::SecretService)) {
    s.note_locked(kind, subject, "unavailable");
    throw PlatformError(PlatformError::Kind::Unavailable, *message);
  }
  if (auto message = s.failing_locked(Op::SecretWrite)) {
    s.note_locked(kind, subject, "refused");
    throw PlatformError(PlatformError::Kind::Failed, *message);
  }
}

}  // namespace

// The zero byte keeps pairs apart that would otherwise join to the same text: "ab" with "c" and
// "a" with "bc" would both give "abc". This holds as long as the service name contains no zero
// byte.
std::string secret_key(std::string_view service, std::string_view account) {
  std::string key(service);
  key += '\0';
  key += account;
  return key;
}

// Nothing means that no such secret is stored; an unavailable service throws instead, so the two
// cannot be confused. Reads leave no line in the log.
std::optional<std::string> FakeSecrets::get(std::string_view service, std::string_view account) {
  std::lock_guard lock(s_.mutex);
  if (auto message = s_.failing_locked(Op::SecretService)) {
    throw PlatformError(PlatformError::Kind::Unavailable, *message);
  }
  auto it = s_.secrets.find(secret_key(service, account));
  if (it == s_.secrets.end()) return std::nullopt;
  return it->second;
}

void FakeSecrets::set(std::string_view service, std::string_view account, std::string_view secret) {
  std::lock_guard lock(s_.mutex);
  // The log names the service and account, but not the secret's value.
  std::string subject = std::string(service) + " " + std::string(account);
  // Comes before the change, so a refused call leaves the stored value as it was.
  check_writable_locked(s_, Event::Kind::SecretSet, subject);
  s_.secrets.insert_or_assign(secret_key(service, account), std::string(secret));
  s_.note_locked(Event::Kind::SecretSet, std::move(subject));
}

void FakeSecrets::remove(std::string_view service, std::string_view account) {
  std::lock_guard lock(s_.mutex);
  std::string subject = std::string(service) + " " + std::string(account);
  check_writable_locked(s_, Event::Kind::SecretRemove, subject);
  // Removing a secret that is not there is no error and is logged like any other removal.
  s_.secrets.erase(secret_key(service, account));
  s_.note_locked(Event::Kind::SecretRemove, std::move(subject));
}

// Reads the store directly: it neither fails on a refusal nor uses one up, so it can check the
// contents while the service is switched off.
std::optional<std::string> FakeDesktop::secret(std::string_view service,
                                               std::string_view account) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->secrets.find(secret_key(service, account));
  if (it == state_->secrets.end()) return std::nullopt;
  return it->second;
}

// Stores without a log line and despite refusals, replacing any earlier value, so starting
// contents do not show up as a caller's change.
void FakeDesktop::put_secret(std::string_view service, std::string_view account,
                             std::string_view secret) {
  std::lock_guard lock(state_->mutex);
  state_->secrets.insert_or_assign(secret_key(service, account), std::string(secret));
}

}  // namespace platform_integration::fake
