// The GTK shell's insides, shared by its source files (not a public header).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/gtk/gtk_shell.hpp"

namespace vorlix::shell {

struct ShellWindow {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  // The page has subscribed to its events (it says so once its first view is in); events sent
  // before that wait here and go out in order then.
  bool ready = false;
  std::deque<std::pair<std::string, std::string>> queued_until_ready;
  // Change events without a payload that came while the window was hidden, each name once: its
  // page gets them when the window is shown, or before the next other event.
  std::vector<std::string> held_until_shown;
  // A drag of files over the view: whether "enter" was sent, and a drop under way.
  bool dragging = false;
  bool dropping = false;
  bool leave_pending = false;
  // Its page has drawn once, unseen (see warm_up): until then the window is not shown, and what
  // was asked of it (showing, focus, raising) waits in `when_drawn`, in order.
  bool drawn = false;
  bool warming = false;
  unsigned warm_round = 0;  // the latest draw the warm-up waits for
  std::vector<std::function<void()>> when_drawn;
  // Where it was asked to be while it was drawn off the screen.
  std::optional<std::pair<int, int>> place_after_warm_up;
  bool blurred = false;  // the compositor blurs what shows through it (see ask_for_blur)
  // Undoes what the shell attached to the window and its view (signal handlers and their data);
  // run, in reverse order, when the window is destroyed.
  std::vector<std::function<void()>> teardown;
  unsigned reveal_round = 0;  // the latest showing that waits to be revealed (see reveal)
  // Hidden by unmapping its X window alone (see conceal): the toolkit and the engine still count
  // it shown, so its page keeps drawing what changes.
  bool concealed = false;
  int shown_x = 0;  // where it was when concealed, to be shown there again
  int shown_y = 0;
  // What the page was told while concealed, counted, and how much of it it has drawn.
  unsigned changes = 0;
  unsigned drawn_changes = 0;
};

// Runs `body` as the body of an asynchronous JavaScript function in the page of `view`, with the
// members of `args` (a floating a{sv} variant, or nullptr) as its arguments; `done` gets the
// result on the main thread, nullptr when the call failed (a page without what it calls).
void call_page_function(WebKitWebView* view, const char* body, GVariant* args,
                        std::function<void(JSCValue* result)> done);

// blur.cpp: whether the compositor blurs behind a window that asks for it (it lists the KDE
// blur-behind hint in _NET_SUPPORTED), and the asking, for the whole of a realised window.
bool compositor_blurs(GdkScreen* screen);
void ask_for_blur(GtkWindow* window);

struct GtkShell::Impl {
  GtkShell& shell;
  GtkApplication* app;
  GtkShellOptions options;
  std::thread::id main_thread;

  std::mutex queue_mutex;  // guards the two below
  std::deque<std::function<void()>> queue;
  bool drain_scheduled = false;

  WebKitWebContext* context = nullptr;
  bool transparent = false;
  bool blur = false;  // see-through and the compositor blurs behind windows that ask
  std::map<std::string, ShellWindow, std::less<>> windows;
  MessageHandler message_handler;
  std::function<void(const std::string&)> open_url;
  std::function<void(std::string_view)> tray_handler;
  bool initial_prefer_dark = false;

  Impl(GtkShell& s, GtkApplication* a, GtkShellOptions o)
      : shell(s), app(a), options(std::move(o)), main_thread(std::this_thread::get_id()) {}

  // Runs `apply` now on the main thread, else queues it.
  void request(std::function<void()> apply);
  ShellWindow* find(std::string_view label);
  const ShellWindow* find(std::string_view label) const;
  // A window is never shown before its page has drawn: its first frame is drawn where no one sees
  // it (mapped unmanaged, off the screen), with what the page catches up on first
  // (`__vorlixBeforeShow`, kCatchUpLimitMs at most), and the window is hidden again once drawn;
  // a later showing puts up that frame at once. A window is drawn so when it is asked to show, and
  // the palette at start too (a see-through view's first frame takes long), but only once no
  // other window waits for its first showing: the first start's welcome does not wait for it.
  void warm_up(ShellWindow& w);
  // True when `request` was kept for once `w` has drawn.
  bool wait_for_first_frame(ShellWindow& w, std::function<void()> request);
  void draw_unseen(ShellWindow& w);
  void end_warm_up(ShellWindow& w);
  unsigned warm_rounds = 0;
  // Before `w` is shown: a hidden palette whose page is ready is revealed (below).
  void prepare_showing(ShellWindow& w);
  // A see-through view shown again first puts up the frame it had when hidden, and draws what
  // changed meanwhile only after that: a hidden palette is shown at opacity 0 (mapped, focused,
  // taking keys), its page is given what it missed and asked to catch up (`__vorlixBeforeShow`;
  // a concealed one, to finish reading what it was told: `__vorlixSettled`) and to draw, and the
  // window turns opaque once it has drawn, or after kRevealCapMs if it does not.
  void reveal(ShellWindow& w);
  // The page's new frame reaches the window only in the toolkit's next paint, after the page
  // says it has drawn: turned opaque before that paint, the window would put up the frame it
  // had when hidden for a moment.
  void reveal_after_paint(ShellWindow& w, unsigned round);
  void end_reveal(ShellWindow& w, unsigned round, bool drawn);
  // Under a compositor the palette is hidden by unmapping its X window only: its page, which the
  // engine still counts as shown, starts over and draws each change while hidden, so that showing
  // it again needs no new frame. Showing a concealed palette maps it at once when its page has
  // drawn everything it was told, and otherwise reveals it once the page has (`__vorlixSettled`).
  bool conceals(const ShellWindow& w) const;
  void conceal(ShellWindow& w);
  void unconceal(ShellWindow& w);
  // After the page of a concealed window was told something: asks it to draw it.
  void settle(ShellWindow& w);

  // palette_showing.cpp holds the warm-up and the reveal above; web.cpp the page below.
  void create_context();
  WebKitWebView* create_view(ShellWindow& w);
  void deliver_event(ShellWindow& w, std::string_view event, std::string_view payload);
  void call_page(ShellWindow& w, std::string_view event, std::string_view payload);
  void release_held(ShellWindow& w);
  void page_ready(ShellWindow& w);

  // dialogs.cpp: answers a "shell" request of the page in window `w`.
  using Reply = std::function<void(bool ok, std::string json_or_error)>;
  void shell_request(ShellWindow& w, const std::string& name, const std::string& args_json,
                     Reply reply);

  // drop.cpp
  void watch_drops(ShellWindow& w);

  // shortcuts.cpp: the key grabs, and whether X's input focus is inside `window` (GTK does not
  // count a window as active while a grab's key is down).
  struct Grabs;
  std::shared_ptr<Grabs> grabs;
  std::mutex shortcut_keys_mutex;       // guards the one below, read off the main thread
  std::vector<unsigned> shortcut_keys;  // lower-case keysyms of the registered shortcuts
  bool x_focus_within(GtkWindow* window) const;

  // tray.cpp
  struct Indicator;
  std::shared_ptr<Indicator> indicator;
};

}  // namespace vorlix::shell
