// A small HTTP/1.1 server on 127.0.0.1 for the assistant's tests: it records every request's
// bytes and answers each with the next queued reply, then closes the connection.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorlix::test_support {

class FakeServer {
 public:
  struct Reply {
    std::string raw;    // the whole answer as sent
    bool hang = false;  // read the request, answer nothing until the server stops
  };

  FakeServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
      std::abort();
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeServer() {
    const char stop = 's';
    (void)!::write(wake_[1], &stop, 1);
    thread_.join();
    for (int fd : held_) ::close(fd);
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  std::string endpoint() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/v1/messages";
  }

  // Queues a JSON answer with this status.
  void reply(int status, const std::string& body) {
    queue(Reply{"HTTP/1.1 " + std::to_string(status) +
                " Whatever\r\ncontent-type: application/json\r\n"
                "content-length: " +
                std::to_string(body.size()) + "\r\nconnection: close\r\n\r\n" + body});
  }
  void queue(Reply r) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(r));
  }

  // The bytes of every request received, in order.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // The body of the n-th request.
  std::string body(std::size_t n) const {
    const std::string r = requests().at(n);
    return r.substr(r.find("\r\n\r\n") + 4);
  }
  int connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
  }

 private:
  void serve() {
    while (true) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string request = read_request(fd);
      Reply reply;
      {
        std::lock_guard lock(mutex_);
        ++connections_;
        requests_.push_back(request);
        if (replies_.empty()) {
          reply.raw = "HTTP/1.1 599 Nothing queued\r\ncontent-length: 0\r\n\r\n";
        } else {
          reply = std::move(replies_.front());
          replies_.pop_front();
        }
      }
      if (reply.hang) {
        held_.push_back(fd);
        continue;
      }
      std::size_t sent = 0;
      while (sent < reply.raw.size()) {
        const ssize_t n =
            ::send(fd, reply.raw.data() + sent, reply.raw.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the client gave up
        sent += static_cast<std::size_t>(n);
      }
      ::close(fd);
    }
  }

  // Headers up to the blank line, then as many body bytes as Content-Length says.
  static std::string read_request(int fd) {
    std::string data;
    char buf[4096];
    std::optional<std::size_t> total;
    while (!total || data.size() < *total) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      data.append(buf, static_cast<std::size_t>(n));
      const std::size_t end = data.find("\r\n\r\n");
      if (!total && end != std::string::npos) {
        std::size_t length = 0;
        const std::size_t at = data.find("Content-Length: ");
        if (at != std::string::npos && at < end) length = std::stoul(data.substr(at + 16));
        total = end + 4 + length;
      }
    }
    return data;
  }

  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::vector<int> held_;  // hanging connections, owned by the server thread until it ends
  mutable std::mutex mutex_;
  std::deque<Reply> replies_;
  std::vector<std::string> requests_;
  int connections_ = 0;
};

}  // namespace vorlix::test_support
