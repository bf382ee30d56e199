/*
 * Serves the embedded page, its images, the test controls and the page's WebSocket from one
 * libsoup server. A request first passes an early handler, which checks host, origin, token and
 * body size from the headers alone; a status set there makes the later handlers leave the request
 * alone. Plain requests are then routed by method and path, while a WebSocket becomes a Peer in a
 * shared list. Frames from a peer go to the World or its dispatcher and are answered by id, and
 * events from the shell reach the same peers through the sink. The World must outlive the Server,
 * whose destructor still uses it.
 */
#include "server.hpp"

#include <glib.h>
#include <libsoup/soup.h>

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "foundation/json.hpp"
#include "vorlix_ui_assets.hpp"
#include "web/policy.hpp"

namespace vorlix::harness {

namespace json = foundation::json;

namespace {

// Gives the decoded value, or nothing when the query is absent, can't be parsed or lacks the name.
// The value is copied into `out` before the table that owns it is released.
std::optional<std::string> query_param(SoupServerMessage* msg, const char* name) {
  const char* query = g_uri_get_query(soup_server_message_get_uri(msg));
  if (query == nullptr) return std::nullopt;
  GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
  if (params == nullptr) return std::nullopt;
  std::optional<std::string> out;
  if (const auto* v = static_cast<const char*>(g_hash_table_lookup(params, name))) out = v;
  g_hash_table_unref(params);
  return out;
}

std::optional<std::string> header(SoupServerMessage* msg, const char* name) {
  const char* v = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), name);
  return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
}

// Sends a complete response. The body is copied, so callers may pass a view of a local string or
// of a buffer they free right afterwards. Headers meant for one response only, such as the page's
// policy and cookie, are added by the caller after this returns.
void respond(SoupServerMessage* msg, unsigned status, std::string_view mime,
             std::string_view body) {
  soup_server_message_set_status(msg, status, nullptr);
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(h, "Cache-Control", "no-store");
  soup_message_headers_replace(h, "X-Content-Type-Options", "nosniff");
  soup_server_message_set_response(msg, std::string(mime).c_str(), SOUP_MEMORY_COPY, body.data(),
                                   body.size());
}

void respond_error(SoupServerMessage* msg, unsigned status, std::string_view message) {
  json::Writer w;
  w.begin_object().key("error").string(message).end_object();
  respond(msg, status, "application/json", w.str());
}

std::string cookie_name(const Origin& origin) {
  return "vorlix_harness_" + origin.host.substr(origin.host.find(':') + 1);
}

}  // namespace

// One connected page. `conn` holds a reference taken in connected() and given back by on_closed()
// or by ~Server, whichever comes first. Both disconnect the two signal handlers before releasing
// it.
struct Peer {
  SoupWebsocketConnection* conn = nullptr;
  std::string window;
  gulong message_handler = 0;
  gulong closed_handler = 0;
};

// The state shared by the libsoup callbacks, which receive a raw pointer to it. `origin` is filled
// in only after listening has begun, because the port may be chosen by the system; the checks and
// the page depend on it.
struct Server::Impl {
  World& world;
  std::string token;
  Origin origin;
  SoupServer* server = nullptr;
  std::vector<std::shared_ptr<Peer>> peers;

  Impl(World& w, std::string t) : world(w), token(std::move(t)) {}

  // ---- checks made before any body is read ----
  std::optional<std::string> refusal(SoupServerMessage* msg) const {
    // A missing Host header yields an empty optional, which is unequal to the expected host and so
    // is refused too.
    if (header(msg, "Host") != origin.host) return "wrong host";
    // Origin and Sec-Fetch-Site are judged only when present, since clients other than browsers
    // usually send neither. "none" is what a browser sends when the user opens the address
    // directly.
    if (auto o = header(msg, "Origin"); o && *o != origin.url) return "foreign origin";
    if (auto s = header(msg, "Sec-Fetch-Site"); s && *s != "same-origin" && *s != "none") {
      return "cross-site request";
    }
    // The first source that holds a token decides: query, then cookie, then Authorization. A wrong
    // token in the query is refused even if the cookie is right.
    std::optional<std::string> given = query_param(msg, "token");
    if (!given) {
      if (auto c = header(msg, "Cookie")) given = cookie_value(*c, cookie_name(origin));
    }
    if (!given) {
      if (auto a = header(msg, "Authorization"); a && a->starts_with("Bearer ")) {
        given = a->substr(7);
      }
    }
    if (!given || !same_secret(*given, token)) return "missing or wrong token";
    return std::nullopt;
  }

  // Runs once the headers are in and before the body is read. Setting a status here refuses the
  // request, and handle() and ws_check_cb() test for that status before doing anything.
  void early(SoupServerMessage* msg) {
    if (auto why = refusal(msg)) {
      std::cerr << "harness: 403 " << soup_server_message_get_method(msg) << " "
                << g_uri_get_path(soup_server_message_get_uri(msg)) << ": " << *why << '\n';
      respond_error(msg, SOUP_STATUS_FORBIDDEN, *why);
      return;
    }
    SoupMessageHeaders* h = soup_server_message_get_request_headers(msg);
    const SoupEncoding enc = soup_message_headers_get_encoding(h);
    // These two encodings don't announce a size, so the limit couldn't be applied before reading.
    // A request without a body has neither and passes.
    if (enc == SOUP_ENCODING_CHUNKED || enc == SOUP_ENCODING_EOF) {
      respond_error(msg, SOUP_STATUS_LENGTH_REQUIRED, "a body needs a Content-Length");
    } else if (enc == SOUP_ENCODING_CONTENT_LENGTH &&
               static_cast<std::uint64_t>(soup_message_headers_get_content_length(h)) > kMaxBody) {
      // The limit is 32u << 20 = 33554432 bytes; a body of exactly that length is still accepted.
      respond_error(msg, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, "request body too large");
    }
  }

  // ---- GET ----
  void index(SoupServerMessage* msg) {
    const std::optional<std::string> window = window_label(query_param(msg, "window"));
    if (!window) return respond_error(msg, SOUP_STATUS_BAD_REQUEST, "unknown window");
    const ui_assets::Asset* asset = ui_assets::find_asset("index.html");
    if (asset == nullptr) return respond_error(msg, SOUP_STATUS_NOT_FOUND, "no index.html");
    const std::optional<std::string> html =
        inject_shell_tag(ui_assets::decompress(*asset), *window);
    if (!html)
      return respond_error(msg, SOUP_STATUS_INTERNAL_SERVER_ERROR, "index.html has no head");
    respond(msg, SOUP_STATUS_OK, asset->mime, *html);
    SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
    // Has to follow respond(), which sets the common headers. The policy is built from the run's
    // own origin because the port isn't known beforehand.
    soup_message_headers_replace(h, "Content-Security-Policy",
                                 web::content_security_policy(origin.url, origin.ws).c_str());
    // The injected script tag asks for "/shell.js?window=..." without a token, so it is this
    // cookie that gets that request, and the page's other files, past refusal().
    const std::string cookie =
        cookie_name(origin) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
    soup_message_headers_append(h, "Set-Cookie", cookie.c_str());
  }

  void shell_js(SoupServerMessage* msg) {
    const std::optional<std::string> window = window_label(query_param(msg, "window"));
    if (!window) return respond_error(msg, SOUP_STATUS_BAD_REQUEST, "unknown window");
    respond(msg, SOUP_STATUS_OK, "text/javascript; charset=utf-8",
            shell_script(origin, *window, token));
  }

  // libsoup hands the path over decoded, with dot segments removed; it is encoded again for the
  // resolver, so an encoded "/" arrives as a separator and is judged as one.
  void image(SoupServerMessage* msg, std::string_view decoded_path) {
    const std::optional<std::filesystem::path> file =
        web::resolve_image_path(world.state().images_dir, encode_path(decoded_path));
    if (!file) return respond_error(msg, SOUP_STATUS_NOT_FOUND, "no such image");
    GError* error = nullptr;
    gchar* data = nullptr;
    gsize size = 0;
    // A file that disappears or can't be read after its path was resolved gets the same 404 as a
    // path that was turned down. On failure `data` stays null and only the error has to be freed.
    if (!g_file_get_contents(file->c_str(), &data, &size, &error)) {
      g_error_free(error);
      return respond_error(msg, SOUP_STATUS_NOT_FOUND, "no such image");
    }
    respond(msg, SOUP_STATUS_OK, web::image_mime(*file), std::string_view(data, size));
    // Possible at this point because respond() has already copied the bytes.
    g_free(data);
  }

  void asset(SoupServerMessage* msg, std::string_view path) {
    // Assets are looked up without the leading slash: "/index.html" becomes "index.html".
    const ui_assets::Asset* a = ui_assets::find_asset(path.substr(1));
    if (a == nullptr && path == "/favicon.ico") {
      // Browsers ask for it unprompted; the app's webviews never do.
      return soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
    }
    if (a == nullptr) {
      std::cerr << "harness: 404 " << path << '\n';
      return respond_error(msg, SOUP_STATUS_NOT_FOUND, "not found");
    }
    respond(msg, SOUP_STATUS_OK, a->mime, ui_assets::decompress(*a));
  }

  // ---- POST /ai/messages: the assistant's stand-in service ----
  void ai(SoupServerMessage* msg) {
    GBytes* bytes = soup_message_body_flatten(soup_server_message_get_request_body(msg));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The request text is copied out before the bytes are released. Status and body both come from
    // the World, so a test can script an error answer as well as a good one.
    World::AiAnswer a = world.answer_ai(std::string(data, size));
    g_bytes_unref(bytes);
    respond(msg, a.status, "application/json", a.body);
  }

  // ---- POST /control/{name} ----
  void control(SoupServerMessage* msg, std::string_view name) {
    SoupMessageBody* body = soup_server_message_get_request_body(msg);
    GBytes* bytes = soup_message_body_flatten(body);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // An empty body counts as "{}", so a control that takes no arguments can be posted without
    // one.
    const std::string text = size == 0 ? std::string("{}") : std::string(data, size);
    g_bytes_unref(bytes);
    if (text.size() > kMaxBody)
      return respond_error(msg, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, "too large");
    try {
      // Text that isn't JSON and a control that throws end the same way: a 400 whose error is the
      // exception's message. The World's answer is sent as it stands, so it has to be JSON
      // already.
      const json::Value args = json::parse(text);
      const std::string answer = world.control(name, args);
      std::cerr << "harness: control " << name << '\n';
      respond(msg, SOUP_STATUS_OK, "application/json", answer);
    } catch (const std::exception& e) {
      std::cerr << "harness: control " << name << " failed: " << e.what() << '\n';
      respond_error(msg, SOUP_STATUS_BAD_REQUEST, e.what());
    }
  }

  void handle(SoupServerMessage* msg) {
    if (soup_server_message_get_status(msg) != 0) return;  // refused early
    const std::string method = soup_server_message_get_method(msg);
    const std::string path = g_uri_get_path(soup_server_message_get_uri(msg));
    // The prefix is nine characters long, so "/control/ai_answer" passes on the name "ai_answer".
    // The POST routes must come before the method check, which turns away everything but GET and
    // HEAD.
    if (method == "POST" && path.starts_with("/control/")) {
      return control(msg, std::string_view(path).substr(9));
    }
    if (method == "POST" && path == "/ai/messages") return ai(msg);
    if (method != "GET" && method != "HEAD") {
      return respond_error(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "method not allowed");
    }
    // libsoup is C code and calls this from its own stack, so an exception from a resolver or from
    // decompression has to become a 500 here rather than travel through it.
    try {
      if (path == "/" || path == "/index.html") return index(msg);
      if (path == "/shell.js") return shell_js(msg);
      // Cutting four characters keeps the slash: "/img/home/a.png" becomes the absolute path
      // "/home/a.png".
      if (path.starts_with("/img/")) return image(msg, std::string_view(path).substr(4));
      asset(msg, path);
    } catch (const std::exception& e) {
      respond_error(msg, SOUP_STATUS_INTERNAL_SERVER_ERROR, e.what());
    }
  }

  // ---- the WebSocket of one page ----
  void connected(SoupServerMessage* msg, SoupWebsocketConnection* conn) {
    auto peer = std::make_shared<Peer>();
    // The list needs its own reference, because the connection has to stay valid for later events
    // and answers after this callback returns.
    peer->conn = static_cast<SoupWebsocketConnection*>(g_object_ref(conn));
    // ws_check_cb() has already turned away unknown labels, so what remains here is a known label
    // or none at all, which means "main".
    peer->window = window_label(query_param(msg, "window")).value_or("main");
    // Lifts libsoup's much smaller default, so a command frame may be as large as an HTTP body.
    // The interval of 0 below turns keepalive pings off.
    soup_websocket_connection_set_max_incoming_payload_size(conn, kMaxBody);
    soup_websocket_connection_set_keepalive_interval(conn, 0);
    peer->message_handler = g_signal_connect(conn, "message", G_CALLBACK(&Impl::on_message), this);
    peer->closed_handler = g_signal_connect(conn, "closed", G_CALLBACK(&Impl::on_closed), this);
    std::cerr << "harness: page connected (" << peer->window << ")\n";
    peers.push_back(std::move(peer));
  }

  // Returns shared ownership, so the Peer object lasts through the handling of a message even if
  // on_closed() takes it off the list meanwhile. A connection that isn't listed gives null, and
  // its message is dropped.
  std::shared_ptr<Peer> find_peer(SoupWebsocketConnection* conn) {
    for (const auto& p : peers) {
      if (p->conn == conn) return p;
    }
    return nullptr;
  }

  // A frame for a connection that is closing or closed is dropped silently, since a slow command
  // can finish after its page has begun to leave.
  static void send(Peer& peer, const std::string& frame) {
    if (soup_websocket_connection_get_state(peer.conn) == SOUP_WEBSOCKET_STATE_OPEN) {
      soup_websocket_connection_send_text(peer.conn, frame.c_str());
    }
  }

  // `json_text` is inserted raw and must be valid JSON already, which is why callers pass plain
  // messages through json::quote. For id 7, a failure and the quoted text "no", the frame is
  // {"id":7,"ok":false,"error":"no"}.
  static std::string answer_frame(const json::Value& id, bool ok, std::string_view json_text) {
    json::Writer w;
    w.begin_object().key("id").value(id).key("ok").boolean(ok);
    w.key(ok ? "result" : "error").raw(json_text).end_object();
    return w.take();
  }

  static void on_message(SoupWebsocketConnection* conn, gint type, GBytes* message, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    std::shared_ptr<Peer> peer = impl->find_peer(conn);
    if (!peer) return;
    if (type != SOUP_WEBSOCKET_DATA_TEXT) {
      std::cerr << "harness: binary frame ignored\n";
      return;
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(message, &size));
    impl->request(peer, std::string_view(data, size));
  }

  // Handles one frame from a page. Until an id is found there is nothing to address an answer to,
  // so such frames are only logged; after that, each early exit sends an answer, and a command's
  // answer is left to its responder.
  void request(const std::shared_ptr<Peer>& peer, std::string_view text) {
    json::Value req;
    try {
      req = json::parse(text);
    } catch (const std::exception& e) {
      std::cerr << "harness: unreadable frame: " << e.what() << '\n';
      return;
    }
    const json::Value* id = req.find("id");
    if (id == nullptr) {
      std::cerr << "harness: frame without id ignored\n";
      return;
    }
    const json::Value* kind = req.find("kind");
    const json::Value* name = req.find("name");
    const json::Value* args = req.find("args");
    if (kind == nullptr || kind->type != json::Type::String || name == nullptr ||
        name->type != json::Type::String) {
      send(*peer, answer_frame(*id, false, json::quote("a request needs a kind and a name")));
      return;
    }
    const std::string& n = name->text;
    // Missing and null arguments both become an empty object, so the receiver gets an object in
    // either case.
    json::Value arguments = args != nullptr && !args->is_null() ? *args : json::Value::object();
    if (kind->text == "shell") {
      // Shell requests are answered before this call returns; commands below may answer later
      // through the responder.
      try {
        send(*peer, answer_frame(*id, true, world.shell_request(n, arguments)));
      } catch (const std::exception& e) {
        send(*peer, answer_frame(*id, false, json::quote(e.what())));
      }
      return;
    }
    if (kind->text != "command") {
      send(*peer, answer_frame(*id, false, json::quote("unknown kind " + kind->text)));
      return;
    }
    commands::Invocation inv;
    inv.name = n;
    inv.payload = std::move(arguments);
    // The window is the one the page connected with, not something read from the frame, so a frame
    // can't name a different window.
    inv.window = peer->window;
    const auto started = std::chrono::steady_clock::now();
    // `id` and the name are captured as copies because `req`, which they point into, is gone once
    // this function returns. The weak pointer keeps a pending command from holding on to a closed
    // page's Peer: if the lock fails, the result is logged and not sent.
    inv.responder = [weak = std::weak_ptr<Peer>(peer), id = *id, n,
                     started](commands::Answer answer) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
      std::cerr << "harness: " << n << (answer.ok ? " ok " : " failed ") << ms << " ms\n";
      if (auto p = weak.lock()) send(*p, answer_frame(id, answer.ok, answer.json));
    };
    world.dispatcher().dispatch(std::move(inv));
  }

  static void on_closed(SoupWebsocketConnection* conn, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    for (auto it = impl->peers.begin(); it != impl->peers.end(); ++it) {
      if ((*it)->conn != conn) continue;
      std::cerr << "harness: page closed (" << (*it)->window << ")\n";
      g_signal_handler_disconnect(conn, (*it)->message_handler);
      g_signal_handler_disconnect(conn, (*it)->closed_handler);
      // Gives back the reference taken in connected(). GLib holds its own while the signal is
      // being emitted, so `conn` outlasts this handler.
      g_object_unref(conn);
      impl->peers.erase(it);
      // The erase has invalidated the iterator, so the loop must not go on; a connection is listed
      // only once anyway.
      return;
    }
  }

  // Events go to every page of the window, or to all pages.
  void deliver(const std::string& window, const std::string& frame) {
    for (const auto& p : peers) {
      // An empty label means every page. With two pages on "main" and one on "island", the label
      // "main" reaches the first two and "" reaches all three.
      if (window.empty() || p->window == window) send(*p, frame);
    }
  }
};

namespace {

// The callbacks from here on fit libsoup's C signatures and pass the call to the Impl that was
// registered as user data.
void early_cb(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer self) {
  static_cast<Server::Impl*>(self)->early(msg);
}
void handler_cb(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer self) {
  static_cast<Server::Impl*>(self)->handle(msg);
}
// An ordinary handler on the WebSocket path runs before the handshake, and a status set in it
// stops the upgrade. That makes it the place to reject an unknown window while an HTTP error can
// still be sent.
void ws_check_cb(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer) {
  if (soup_server_message_get_status(msg) != 0) return;
  if (!window_label(query_param(msg, "window"))) {
    respond_error(msg, SOUP_STATUS_BAD_REQUEST, "unknown window");
  }
}
void ws_cb(SoupServer*, SoupServerMessage* msg, const char*, SoupWebsocketConnection* conn,
           gpointer self) {
  static_cast<Server::Impl*>(self)->connected(msg, conn);
}

}  // namespace

// Starts listening first, then registers the handlers and the sink. Impl lives on the heap behind
// impl_, so the raw pointer given to libsoup and to the sink stays good for the Server's whole
// life.
Server::Server(World& world, std::string token, unsigned port)
    : impl_(std::make_unique<Impl>(world, std::move(token))) {
  impl_->server = soup_server_new("server-header", "vorlix-harness", nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(impl_->server, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string why = error->message;
    g_error_free(error);
    // When a constructor throws, the destructor doesn't run, so the libsoup server has to be
    // released by hand here.
    g_object_unref(impl_->server);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
  }
  // With port 0 the system picks the port, so the real one is read back from the listening
  // address. Host checks, cookie name and page addresses all derive from it.
  GSList* uris = soup_server_get_uris(impl_->server);
  const int bound = uris != nullptr ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  impl_->origin = origin_for_port(static_cast<unsigned>(bound));

  // libsoup looks handlers up by the most specific path, early ones too: "/ws" needs its own.
  soup_server_add_early_handler(impl_->server, nullptr, early_cb, impl_.get(), nullptr);
  soup_server_add_early_handler(impl_->server, "/ws", early_cb, impl_.get(), nullptr);
  soup_server_add_handler(impl_->server, nullptr, handler_cb, impl_.get(), nullptr);
  soup_server_add_handler(impl_->server, "/ws", ws_check_cb, impl_.get(), nullptr);
  // Passing the origin makes libsoup itself refuse a handshake that names a different one.
  soup_server_add_websocket_handler(impl_->server, "/ws", impl_->origin.url.c_str(), nullptr, ws_cb,
                                    impl_.get(), nullptr);
  // Set last, so a constructor that failed to listen leaves no sink pointing at a destroyed Impl.
  world.shell().set_sink([impl = impl_.get()](const std::string& window, const std::string& frame) {
    impl->deliver(window, frame);
  });
}

// The sink goes first, so the shell can't deliver events into an Impl that is being torn down.
// Peers are then released with their handlers disconnected, which keeps on_closed() from changing
// the list during the loop or dropping a reference twice when the server disconnects.
Server::~Server() {
  impl_->world.shell().set_sink({});
  for (const auto& p : impl_->peers) {
    g_signal_handler_disconnect(p->conn, p->message_handler);
    g_signal_handler_disconnect(p->conn, p->closed_handler);
    g_object_unref(p->conn);
  }
  impl_->peers.clear();
  soup_server_disconnect(impl_->server);
  g_object_unref(impl_->server);
}

// Holds the port actually bound from the moment the constructor returns, which is why main() can
// build the assistant's endpoint and the printed address from it.
const Origin& Server::origin() const {
  return impl_->origin;
}

}  // namespace vorlix::harness
