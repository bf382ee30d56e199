// One HTTPS POST on libcurl, as the language-model client needs it.
//
// Each call is a transfer of its own on a fresh connection that is closed afterwards. It
// follows no redirects, checks the server's certificate and host name, never logs the transfer,
// and delivers an answer of any status with its body. Only the given headers are added to the
// ones HTTP needs (Host, Content-Length): no Accept, no "Expect: 100-continue".
#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorlix::ai {

class HttpError : public std::runtime_error {
 public:
  // Transport: no answer (connection, TLS, time limit); what() is libcurl's description.
  // TooLarge: the answer body exceeded the limit and was not read further.
  enum class Kind { Transport, TooLarge };
  HttpError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// Throws std::invalid_argument unless `url` is https, or plain http to 127.0.0.1 or [::1]
// (the tests' own server).
void check_endpoint(const std::string& url);

// POSTs `body` to `url` (which check_endpoint accepts) with `headers` ("name: value", sent in
// this order). `limit` covers connecting, sending and reading the whole answer. Throws
// HttpError.
HttpAnswer http_post(const std::string& url, const std::vector<std::string>& headers,
                     std::string_view body, std::chrono::milliseconds limit,
                     std::size_t max_body_bytes);

}  // namespace vorlix::ai
