// The harness's HTTP side on 127.0.0.1 (libsoup 3):
//   GET  /  or /index.html?window=W   the embedded page with the shell tag, and the token cookie
//   GET  /shell.js?window=W           the shell object for the http transport
//   GET  /img/{absolute path}         an image file of the images folder (confined as in the app)
//   GET  /{asset}                     the embedded page's other files
//   GET  /ws?token=T&window=W         the page's WebSocket: commands, shell requests, events
//   POST /control/{name}              a test control (JSON body and answer)
//   POST /ai/messages                 the assistant's stand-in service (World::answer_ai)
// Every request needs the token (query "token", the cookie set with the page, or "Authorization:
// Bearer"), the Host 127.0.0.1:PORT and, when the browser names one, this origin; otherwise 403
// and nothing happens. Bodies over kMaxBody get 413 unread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "page.hpp"
#include "world.hpp"

namespace vorlix::harness {

inline constexpr std::size_t kMaxBody = 32u << 20;

class Server {
 public:
  // Listens on 127.0.0.1:`port` (0: any free port). Throws std::runtime_error when it cannot.
  Server(World& world, std::string token, unsigned port);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  const Origin& origin() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorlix::harness
