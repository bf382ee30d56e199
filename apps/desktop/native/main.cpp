// The program `vorlix`: one copy per user session (GtkApplication "app.vorlix.desktop", and a lock
// on the data folder so that two copies never share one database), started in this order:
//   display and desktop -> data folder (0700) and images -> lock -> the main window (its page
//   loads meanwhile; its commands wait until start-up is done) -> database -> settings (defaults
//   on any failure, nothing written back) -> state -> taskbar hint -> retention -> image sweep and
//   "tmp" -> commands -> clipboard monitor -> the floating windows the settings use and the
//   island's pointer watch -> theme -> tray -> global shortcuts -> key tap -> palette when the
//   user has not been welcomed yet. The peek and the island exist only while the settings use
//   them (each page costs the web process memory); a settings change creates or destroys them.
// A second launch makes the running copy show its palette and ends with status 0. What the program
// cannot run without ends it with one line on standard error and status 1; what it can do without
// (the tray on a desktop without a StatusNotifier host, a shortcut another program holds) is
// written as one line and skipped. Quitting (the tray, the page, SIGTERM, SIGINT or SIGHUP) ends
// the process at once with status 0.
#include <glob.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "app/data_folder.hpp"
#include "app/floating_windows.hpp"
#include "app/island.hpp"
#include "app/palette.hpp"
#include "app/settings_table.hpp"
#include "app/shortcuts.hpp"
#include "app/state.hpp"
#include "app/tray.hpp"
#include "capture/monitor.hpp"
#include "commands/app_hooks.hpp"
#include "commands/dispatcher.hpp"
#include "commands/stack_commands.hpp"
#include "foundation/paths.hpp"
#include "paste/key_handler.hpp"
#include "paste/paste_list.hpp"
#include "paste/platform_writer.hpp"
#include "platform_integration/x11/desktop.hpp"
#include "root/registration.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/quit_signals.hpp"
#include "shell/gtk/shortcut_safe_keys.hpp"

// From <X11/Xlib.h>, whose macros would collide with names here.
extern "C" int XInitThreads(void);

namespace {

using namespace vorlix;
namespace pi = platform_integration;

[[noreturn]] void end(const std::string& line, int code = 1) {
  std::cerr << line << '\n';
  std::fflush(nullptr);
  ::_exit(code);
}

bool env_flag(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

// The hooks of the settings and history commands, and the shortcuts' handlers.
class DesktopHooks final : public commands::AppHooks {
 public:
  DesktopHooks(shell::Shell& shell, Palette& palette, Tray& tray, commands::Dispatcher& dispatcher,
               paste::PlatformWriter& writer, std::shared_ptr<AppState> state,
               std::function<void(const Settings&)> arrange)
      : shell_(shell),
        palette_(palette),
        tray_(tray),
        dispatcher_(dispatcher),
        writer_(writer),
        state_(std::move(state)),
        arrange_(std::move(arrange)) {}
  void register_shortcuts(const Settings& settings) override {
    vorlix::register_shortcuts(
        shell_, settings, [this](shell::KeyState key) { toggle_palette(shell_, palette_, key); },
        [this](shell::KeyState key) {
          if (key != shell::KeyState::Released) return;
          // The paste waits and presses keys: never on the main thread.
          dispatcher_.submit(
              [this] { commands::on_queue_shortcut_released(*state_, shell_, writer_); });
        });
  }
  void apply_theme(std::string_view theme) override { palette_.apply_theme(theme); }
  void arrange_windows(const Settings& settings) override {
    // Queued, so that a window whose own page saved the settings goes after its answer; the
    // island's showing, queued next, finds it created.
    shell_.post([this, settings] { arrange_(settings); });
  }
  void set_island_visible(bool visible) override {
    shell_.post([this, visible] { vorlix::set_island_visible(shell_, visible); });
  }
  void update_tray(bool paused) override { tray_.update(paused); }
  void show_palette() override { palette_.show_window(); }

 private:
  shell::Shell& shell_;
  Palette& palette_;
  Tray& tray_;
  commands::Dispatcher& dispatcher_;
  paste::PlatformWriter& writer_;
  std::shared_ptr<AppState> state_;
  std::function<void(const Settings&)> arrange_;
};

// The island's pointer watch polls only from the pointer's entering the island window until the
// hover has ended, so that nothing wakes the program at rest.
struct HoverWatch {
  IslandHover* hover = nullptr;
  bool inside = false;
  guint timer = 0;
};

gboolean poll_island(gpointer data) {
  auto* w = static_cast<HoverWatch*>(data);
  w->hover->poll();
  if (w->inside || w->hover->over()) return G_SOURCE_CONTINUE;
  w->timer = 0;
  return G_SOURCE_REMOVE;
}

void island_crossed(HoverWatch& w, bool inside) {
  w.inside = inside;
  if (w.timer != 0) return;
  w.hover->poll();
  w.timer = g_timeout_add(90, poll_island, &w);
}

// Everything the running program keeps; built once and never destroyed (the process ends with
// _exit while threads still use it).
struct Program {
  GtkApplication* app = nullptr;
  std::unique_ptr<pi::x11::X11Platform> desktop;
  std::unique_ptr<shell::ShortcutSafeKeys> keys;
  std::unique_ptr<shell::GtkShell> shell;
  std::unique_ptr<Palette> palette;
  std::unique_ptr<DesktopHooks> hooks;
  std::shared_ptr<AppState> state;
  std::unique_ptr<commands::Dispatcher> dispatcher;
  std::unique_ptr<paste::PlatformWriter> writer;
  std::unique_ptr<paste::PasteListWindow> paste_list;
  std::unique_ptr<Tray> tray;
  std::unique_ptr<IslandHover> hover;
  HoverWatch hover_watch;
  bool started = false;
};

void create_floating(Program& p, std::string_view label) {
  try {
    p.shell->create_window(label);
  } catch (const std::exception& e) {
    std::cerr << label << " window: " << e.what() << '\n';
  }
}

// Creates the peek and the island when `settings` use them and destroys them when not. A new
// window's page loads at once, so that it is ready when first shown.
void arrange_floating_windows(Program& p, const Settings& settings) {
  const FloatingWindows wanted = floating_windows(settings);
  if (wanted.peek) {
    if (!p.shell->has_window(shell::kPeek)) create_floating(p, shell::kPeek);
  } else {
    p.shell->destroy_window(shell::kPeek);
  }
  HoverWatch& w = p.hover_watch;
  if (wanted.island) {
    if (p.shell->has_window(shell::kIsland)) return;
    create_floating(p, shell::kIsland);
    p.shell->watch_pointer(shell::kIsland, [w = &w](bool inside) { island_crossed(*w, inside); });
  } else if (p.shell->has_window(shell::kIsland)) {
    p.shell->destroy_window(shell::kIsland);
    // The pointer watch ends with the window.
    if (w.timer != 0) g_source_remove(w.timer);
    w.timer = 0;
    w.inside = false;
    w.hover->poll();
  }
}

// ---- start-up, in the order setup_app runs the stages ----

// The X11 desktop; without one the program ends with the reason.
pi::Platform connect_desktop(Program& p) {
  try {
    // GTK's accessibility bridge uses the AT-SPI library on the main loop: ours runs there too.
    p.desktop = pi::x11::connect({.toolkit_main_loop = true});
  } catch (const std::exception& e) {
    end(std::string("VORLIX needs an X11 desktop: ") + e.what());
  }
  // The program's own key presses never set off its own shortcuts.
  p.keys = std::make_unique<shell::ShortcutSafeKeys>(p.desktop->platform().keys);
  return p.keys->replace_keys_of(p.desktop->platform());
}

struct DataFolder {
  std::string dir;
  std::string images_dir;
};

// The data folder and its images folder, locked against a second copy of the program.
DataFolder open_data_folder() {
  DataFolder folder;
  folder.dir = default_data_dir();
  folder.images_dir = make_data_dirs(folder.dir);
  if (!DataLock::acquire(folder.dir)) {
    end("VORLIX is already running on " + foundation::paths::display(folder.dir) +
        " and that copy could not be reached; not opening the database twice.");
  }
  return folder;
}

// The GTK shell, with the main page already loading.
void create_shell(Program& p, const DataFolder& folder, pi::Platform platform, bool trace) {
  shell::GtkShellOptions options;
  options.data_dir = folder.dir;
  options.images_dir = folder.images_dir;
#ifndef NDEBUG
  options.dev_tools = true;
#endif
  options.trace = trace;
  p.shell = std::make_unique<shell::GtkShell>(p.app, options);
  p.keys->attach(*p.shell);
  p.shell->set_url_opener(
      [launcher = &platform.launcher](const std::string& url) { launcher->open(url); });
  // The main page loads in its web process while the rest is set up; its first commands wait
  // on the main thread until start-up returns.
  p.shell->create_window(shell::kMain);
}

// The history and the settings, with the palette and tray that show them.
Settings open_state(Program& p, const DataFolder& folder, pi::Platform platform) {
  clipboard_core::Store store =
      clipboard_core::Store::open(foundation::paths::join(folder.dir, kDatabaseName));
  const Settings settings = load_settings(store);
  p.state = std::make_shared<AppState>(folder.dir, std::move(store), settings);

  p.palette = std::make_unique<Palette>(*p.shell, platform.apps);
  p.tray = std::make_unique<Tray>(*p.shell, *p.palette);
  p.tray->set_state(p.state);
  p.shell->set_show_in_taskbar(settings.show_in_dock);
  return settings;
}

// Retention, then the image files no entry refers to any more.
void tidy_history(Program& p, const DataFolder& folder) {
  p.state->enforce_retention();
  std::optional<std::vector<std::string>> referenced;
  try {
    referenced = p.state->lock_store()->referenced_files();
  } catch (const std::exception&) {
    // Without the list nothing may be deleted, "tmp" included.
  }
  if (referenced) {
    const SweepResult sweep = sweep_images(folder.images_dir, *referenced);
    if (sweep.skipped) {
      std::cerr << "image sweep skipped: the history refers to images outside "
                << foundation::paths::display(folder.images_dir) << '\n';
    }
    remove_tmp(folder.dir);
  }
}

// The dispatcher with every command, taking the pages' messages.
void wire_commands(Program& p, pi::Platform platform) {
  p.palette->set_state(p.state);
  p.dispatcher = std::make_unique<commands::Dispatcher>(p.state, *p.shell);
  p.writer = std::make_unique<paste::PlatformWriter>(*p.state, *p.shell, platform);
  p.hooks = std::make_unique<DesktopHooks>(
      *p.shell, *p.palette, *p.tray, *p.dispatcher, *p.writer, p.state,
      [&p](const Settings& settings) { arrange_floating_windows(p, settings); });
  register_commands(*p.dispatcher, CommandServices{platform, *p.writer, *p.hooks});
  p.shell->set_message_handler(
      [d = p.dispatcher.get()](shell::PageMessage m) { d->handle(std::move(m)); });
}

// The peek and island windows the settings use, the island's hover, the theme.
void create_floating_windows(Program& p, const Settings& settings, pi::Platform platform) {
  p.palette->set_island_opener([shell = p.shell.get()] { open_island_app(*shell); });
  p.hover = std::make_unique<IslandHover>(*p.shell, platform.apps);
  p.hover->set_state(p.state);
  p.hover_watch.hover = p.hover.get();
  arrange_floating_windows(p, settings);
  if (settings.island) set_island_visible(*p.shell, true);
  p.palette->apply_theme(settings.theme);
}

// The tray menu and the global shortcuts.
void start_tray_and_shortcuts(Program& p, const Settings& settings) {
  // Without a tray the program is still reached through its shortcut and a second launch.
  p.shell->set_tray_handler([tray = p.tray.get()](std::string_view id) { tray->on_menu(id); });
  p.tray->update(false);
  try {
    p.hooks->register_shortcuts(settings);
  } catch (const std::exception& e) {
    std::cerr << "shortcut registration failed: " << e.what() << '\n';
  }
}

// The key tap with its handler: the paste list and the picker.
void start_key_handler(Program& p, pi::Platform platform) {
  p.paste_list = std::make_unique<paste::PasteListWindow>(*p.shell);
  auto key_handler =
      std::make_shared<paste::KeyHandler>(p.state, *p.shell, platform, *p.paste_list);
  key_handler->set_picker([palette = p.palette.get()] { palette->open_picker(); });
  paste::start_key_tap(std::move(key_handler), platform);
}

void setup_app(Program& p) {
  const bool trace = env_flag("VORLIX_TRACE");
  const pi::Platform platform = connect_desktop(p);
  const DataFolder folder = open_data_folder();
  create_shell(p, folder, platform, trace);
  const Settings settings = open_state(p, folder, platform);
  tidy_history(p, folder);
  wire_commands(p, platform);
  capture::spawn_monitor(p.state, *p.shell, platform);
  create_floating_windows(p, settings, platform);
  start_tray_and_shortcuts(p, settings);
  start_key_handler(p, platform);
  if (!settings.onboarded) p.palette->show_window();
  if (trace) std::cerr << "trace: ready\n";
}

void on_activate(GApplication*, gpointer data) {
  auto* p = static_cast<Program*>(data);
  if (p->started) {
    // Launched again: the running copy brings up its palette.
    if (p->palette) p->palette->show_window();
    return;
  }
  p->started = true;
  try {
    setup_app(*p);
  } catch (const std::exception& e) {
    end(std::string("Failed to setup app: ") + e.what());
  }
}

bool has_render_node() {
  glob_t found{};
  const bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0;
  globfree(&found);
  return any;
}

}  // namespace

int main(int argc, char** argv) {
  // GTK, WebKit and the desktop backend's threads all use Xlib: its thread support must be on
  // before the first display is opened.
  XInitThreads();
  // WebKit's watch of the system's memory reads /proc every few seconds for as long as the program
  // runs, which keeps an idle program waking; three small pages gain little from it. A value the
  // user set is kept.
  setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", 0);
  // Without a GPU (no render node), WebKit's GPU painting runs on Mesa's software GL: the first
  // frame of a see-through window then takes seconds (holding back the first start's welcome as
  // long) and every later one longer than painting on the CPU does. A value the user set is kept.
  if (!has_render_node()) setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
  // The window class and the desktop entry's name match, so the desktop knows the windows.
  g_set_prgname("app.vorlix.desktop");
  g_set_application_name("VORLIX");
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    end(std::string("VORLIX needs an X11 display: cannot open display \"") +
        (display != nullptr ? display : "") + "\"");
  }
  auto* program = new Program;  // never freed: the process ends with _exit
  shell::quit_on_signals([program] {
    if (program->shell) {
      program->shell->exit(0);  // as the tray's Quit
    } else {
      std::fflush(nullptr);
      ::_exit(0);
    }
  });

  program->app = gtk_application_new("app.vorlix.desktop", G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(program->app), nullptr, &error)) {
    // No session bus: this copy runs on its own, and the data folder's lock keeps a second one
    // off the database.
    std::cerr << "single-instance guard unavailable: " << (error ? error->message : "") << '\n';
    g_clear_error(&error);
    g_object_unref(program->app);
    program->app = gtk_application_new("app.vorlix.desktop", G_APPLICATION_NON_UNIQUE);
  }
  // In a second copy, run() only asks the running one to activate, then answers 0.
  if (!g_application_get_is_remote(G_APPLICATION(program->app))) {
    g_application_hold(G_APPLICATION(program->app));  // hidden windows alone keep nothing alive
  }
  g_signal_connect(program->app, "activate", G_CALLBACK(on_activate), program);
  const int status = g_application_run(G_APPLICATION(program->app), 0, nullptr);
  std::fflush(nullptr);
  ::_exit(status);
}
