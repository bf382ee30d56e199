/*
 * Runs each body on a detached thread of its own, named with a shortened form of the given name.
 * An exception that leaves the body ends in foundation::fatal, while failing to start the thread
 * throws a PlatformError to the caller.
 */
#include "platform_integration/spawner.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "foundation/error.hpp"
#include "platform_integration/error.hpp"

namespace platform_integration {

std::string thread_name(std::string_view name) {
  constexpr std::size_t kMax = 15;  // the kernel's limit without the terminating zero
  if (name.size() <= kMax) return std::string(name);
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut));
}

void ThreadSpawner::spawn(std::string name, std::function<void()> body) {
  std::string short_name = thread_name(name);
  try {
    std::thread thread([short_name, body = std::move(body)] {
      if (!short_name.empty()) ::pthread_setname_np(::pthread_self(), short_name.c_str());
      try {
        body();
      } catch (...) {
        foundation::fatal("uncaught exception on thread " +
                          (short_name.empty() ? std::string("(unnamed)") : short_name));
      }
    });
    thread.detach();
  } catch (const std::system_error& e) {
    throw PlatformError(PlatformError::Kind::Failed, e.what());
  }
}

}  // namespace platform_integration
