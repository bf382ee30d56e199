// vorlix-harness: the real command layer over HTTP on 127.0.0.1 for browser tests, with the fake
// desktop. Prints one JSON line {"url","token","data","images"} once it listens, and runs until
// its standard input closes (or SIGINT/SIGTERM).
//
//   vorlix-harness [--data DIR] [--port N] [--ai-endpoint URL]
//
// Without --data it works in a fresh temporary folder that it removes at the end. The assistant
// talks to the harness's own stand-in service (answers scripted by the control "ai_answer")
// unless --ai-endpoint names another local server.
#include <glib-unix.h>
#include <glib.h>
#include <stdlib.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "foundation/json.hpp"
#include "server.hpp"
#include "world.hpp"

namespace {

std::string random_token() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) throw std::runtime_error("no random bytes for the token");
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

gboolean on_stdin(gint fd, GIOCondition, gpointer loop) {
  char buf[256];
  const ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) return G_SOURCE_CONTINUE;
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

gboolean on_signal(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

int usage(const std::string& why) {
  std::cerr << "vorlix-harness: " << why
            << "\nusage: vorlix-harness [--data DIR] [--port N] [--ai-endpoint URL]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> data;
  unsigned port = 0;
  std::optional<std::string> ai_endpoint;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--data") {
      data = value;
    } else if (arg == "--port") {
      try {
        const unsigned long p = std::stoul(value);
        if (p > 65535) return usage("port out of range");
        port = static_cast<unsigned>(p);
      } catch (const std::exception&) {
        return usage("not a port: " + value);
      }
    } else if (arg == "--ai-endpoint") {
      // The client accepts only https or plain http to the loopback address.
      if (!value.starts_with("https://") && !value.starts_with("http://127.0.0.1:") &&
          !value.starts_with("http://[::1]:")) {
        return usage("the assistant's endpoint must be https or http://127.0.0.1:PORT");
      }
      ai_endpoint = value;
    } else {
      return usage("unknown option " + arg);
    }
  }

  bool temporary = false;
  if (!data) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorlix-harness-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
      std::cerr << "vorlix-harness: cannot create a temporary folder\n";
      return 1;
    }
    data = tmpl;
    temporary = true;
  }

  int status = 0;
  try {
    std::filesystem::create_directories(*data);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    {
      vorlix::harness::World world(*data);
      const std::string token = random_token();
      vorlix::harness::Server server(world, token, port);
      vorlix::ai::ClientOptions ai;
      ai.endpoint = ai_endpoint.value_or(server.origin().url + "/ai/messages?token=" + token);
      world.start(std::move(ai));

      foundation::json::Writer w;
      w.begin_object()
          .key("url")
          .string(server.origin().url)
          .key("token")
          .string(token)
          .key("data")
          .string(*data)
          .key("images")
          .string(world.state().images_dir)
          .end_object();
      std::cout << w.str() << std::endl;

      g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                    on_stdin, loop);
      g_unix_signal_add(SIGINT, on_signal, loop);
      g_unix_signal_add(SIGTERM, on_signal, loop);
      g_main_loop_run(loop);
    }
    g_main_loop_unref(loop);
  } catch (const std::exception& e) {
    std::cerr << "vorlix-harness: " << e.what() << '\n';
    status = 1;
  }
  if (temporary) {
    std::error_code ec;
    std::filesystem::remove_all(*data, ec);
  }
  return status;
}
