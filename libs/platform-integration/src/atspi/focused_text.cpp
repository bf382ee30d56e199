/*
 * Finds the editable text that has the keyboard focus in the application in front and reads or
 * changes its selection, text and screen position over AT-SPI. Each public method takes the front
 * application's pid on the caller's thread, then hands a job to Loop::call, which runs it on the
 * one thread that uses libatspi and waits a limited time for the answer. Each job searches the
 * accessibility tree anew, so no accessible object is kept between calls. A failed search, a
 * library error or a timeout comes back as an empty optional, or as false from select.
 */
#include "atspi/focused_text.hpp"

#include <atspi/atspi.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "foundation/utf8.hpp"

namespace platform_integration::atspi {
namespace {

// Most accessible objects looked at while searching one application for the focus.
constexpr int kSearchBudget = 5000;

// Resets the pointer as well as freeing the error, because GLib expects a null GError pointer
// going into a call and these functions reuse one variable for several calls.
void clear(GError*& error) {
  if (error != nullptr) g_error_free(error);
  error = nullptr;
}

// Drops one GObject reference, so a Ref must be given a reference that its holder owns.
struct ObjectDeleter {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using Ref = std::unique_ptr<T, ObjectDeleter>;

// A state set that cannot be fetched counts as the state being absent.
bool has_state(AtspiAccessible* node, AtspiStateType state) {
  Ref<AtspiStateSet> states(atspi_accessible_get_state_set(node));
  return states && atspi_state_set_contains(states.get(), state);
}

// The focused editable text below `node`, depth first; nullptr when there is none.
AtspiAccessible* search(AtspiAccessible* node, int& budget, bool root) {
  // The budget is shared by the whole recursion: once it falls below zero, the loops at every
  // level stop too and the search ends with nothing.
  if (--budget < 0) return nullptr;
  // Hidden subtrees are skipped whole, which saves budget; the application object itself is exempt
  // from the test.
  if (!root && !has_state(node, ATSPI_STATE_SHOWING)) return nullptr;
  if (has_state(node, ATSPI_STATE_FOCUSED) && has_state(node, ATSPI_STATE_EDITABLE)) {
    if (AtspiText* text = atspi_accessible_get_text_iface(node)) {
      // Only the existence of the text interface matters here, so its reference is dropped at
      // once. The node is returned with a new reference that the caller must release, since the
      // caller's own Ref to it ends with the loop step.
      g_object_unref(text);
      return static_cast<AtspiAccessible*>(g_object_ref(node));
    }
  }
  GError* error = nullptr;
  const int children = atspi_accessible_get_child_count(node, &error);
  clear(error);
  for (int i = 0; i < children && budget >= 0; ++i) {
    Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, &error));
    clear(error);
    // A child may vanish between the count and this request; the search goes on with its siblings.
    if (!child) continue;
    if (AtspiAccessible* found = search(child.get(), budget, false)) return found;
  }
  return nullptr;
}

// The focused editable text of the application with `pid` (of any application when 0).
Ref<AtspiText> focused_text(std::int32_t pid) {
  Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
  if (!desktop) return nullptr;
  GError* error = nullptr;
  const int apps = atspi_accessible_get_child_count(desktop.get(), &error);
  clear(error);
  for (int i = 0; i < apps; ++i) {
    Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
    clear(error);
    if (!app) continue;
    if (pid != 0) {
      const guint app_pid = atspi_accessible_get_process_id(app.get(), &error);
      clear(error);
      // Keeps looking after a match without focused text, so a second accessible application with
      // the same pid is searched as well.
      if (static_cast<std::int32_t>(app_pid) != pid) continue;
    }
    // Each application gets a fresh budget, so a huge tree in one does not use up the search of
    // the next.
    int budget = kSearchBudget;
    Ref<AtspiAccessible> found(search(app.get(), budget, true));
    if (found) return Ref<AtspiText>(atspi_accessible_get_text_iface(found.get()));
  }
  return nullptr;
}

// Screen pixels to logical units: the desktop's integer scale (GDK_SCALE), 1 by default.
double scale() {
  const char* value = std::getenv("GDK_SCALE");
  const int factor = value != nullptr ? std::atoi(value) : 1;
  // Text that is not a number gives 0 from atoi and so falls back to 1, as does anything outside 1
  // to 8; "2" gives 2.
  return factor >= 1 && factor <= 8 ? factor : 1;
}

std::optional<Rect> to_rect(const AtspiRect* r) {
  // A zero width is accepted but a zero height is not. At scale 2, a box at 200,100 of 16 by 32
  // becomes 100,50 of 8 by 16. The caller still owns and frees `r`.
  if (r == nullptr || r->width < 0 || r->height <= 0) return std::nullopt;
  const double s = scale();
  return Rect{r->x / s, r->y / s, r->width / s, r->height / s};
}

}  // namespace

// Owns or borrows the main context on which all libatspi calls run, and carries jobs to it from
// other threads.
struct FocusedText::Loop {
  explicit Loop(Runs runs) : own(runs == Runs::OwnThread) {
    if (!own) {
      // The toolkit's loop iterates the default context; libatspi starts on its first job.
      context = g_main_context_ref(g_main_context_default());
      return;
    }
    // Context and loop exist before the thread starts, so a job can be queued at once and waits
    // until the loop runs.
    context = g_main_context_new();
    loop = g_main_loop_new(context, FALSE);
    thread = std::thread([this] {
      g_main_context_push_thread_default(context);
      start();
      atspi_set_main_context(context);
      g_main_loop_run(loop);
      g_main_context_pop_thread_default(context);
    });
  }

  ~Loop() {
    if (own) {
      // Quitting from inside the loop: a quit before the loop runs (atspi_init still busy)
      // would be forgotten by g_main_loop_run.
      GSource* quit = g_idle_source_new();
      g_source_set_callback(
          quit,
          [](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
          },
          loop, nullptr);
      // The idle source ranks below the default priority of queued jobs, so jobs already waiting
      // are dispatched before the loop quits.
      g_source_attach(quit, context);
      g_source_unref(quit);
      // Context and loop are released only after the join, because the thread uses both until it
      // ends.
      thread.join();
      g_main_loop_unref(loop);
    }
    g_main_context_unref(context);
  }

  // On the thread libatspi runs on, before its first job.
  void start() {
    if (started) return;
    started = true;
    // atspi_init answers 1 when the library was already initialised, as a toolkit may have done,
    // so that counts as success too.
    ready = atspi_init() >= 0;
    atspi_set_timeout(static_cast<int>(kCallTimeout.count()), 2000);
  }

  // Runs `job` on the loop's thread; nothing when it did not answer within kCallTimeout.
  template <typename T>
  std::optional<T> call(std::function<std::optional<T>()> job) {
    struct Shared {
      std::mutex mutex;
      std::condition_variable done;
      bool finished = false;
      std::optional<T> result;
      std::function<std::optional<T>()> job;
      Loop* loop;
    };
    // Shared ownership lets the caller give up on a timeout while the job is still queued or
    // running: the late result lands in memory that is still alive. For the same reason jobs must
    // capture by value, never by reference to the caller's stack.
    auto shared = std::make_shared<Shared>();
    shared->job = std::move(job);
    shared->loop = this;
    auto* held = new std::shared_ptr<Shared>(shared);
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto& s = **static_cast<std::shared_ptr<Shared>*>(data);
          std::optional<T> result;
          s.loop->start();
          if (s.loop->ready) result = s.job();
          // Locked only after the job is done; holding the mutex during the job would keep the
          // waiting caller from returning at its timeout.
          std::lock_guard lock(s.mutex);
          s.result = std::move(result);
          s.finished = true;
          s.done.notify_all();
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::shared_ptr<Shared>*>(data); });
    // Must come after the invoke: when the calling thread already owns the context, GLib runs the
    // callback right there, and it takes this same mutex. The wait then finds `finished` already
    // set.
    std::unique_lock lock(shared->mutex);
    if (!shared->done.wait_for(lock, kCallTimeout, [&] { return shared->finished; })) {
      return std::nullopt;
    }
    return std::move(shared->result);
  }

  const bool own;  // a thread of its own, or the default main context
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;  // of the own thread
  // Set on the thread libatspi runs on, before its first job.
  bool started = false;
  // Stays false when libatspi could not be initialised; every job is then skipped and answers
  // nothing.
  bool ready = false;
  std::thread thread;
};

FocusedText::FocusedText(Apps& apps, Runs runs)
    : apps_(apps), loop_(std::make_unique<Loop>(runs)) {}

// Defaulted here because the unique_ptr needs the complete Loop type to destroy it.
FocusedText::~FocusedText() = default;

namespace {

// 0 stands for no front application as well as an unknown pid, and makes focused_text search every
// application.
std::int32_t front_pid(Apps& apps) {
  const std::optional<FrontApp> front = apps.front();
  return front ? front->pid : 0;
}

}  // namespace

std::optional<TextRange> FocusedText::selection() {
  const std::int32_t pid = front_pid(apps_);
  return loop_->call<TextRange>([pid]() -> std::optional<TextRange> {
    Ref<AtspiText> text = focused_text(pid);
    if (!text) return std::nullopt;
    GError* error = nullptr;
    const int selections = atspi_text_get_n_selections(text.get(), &error);
    clear(error);
    if (selections > 0) {
      AtspiRange* range = atspi_text_get_selection(text.get(), 0, &error);
      clear(error);
      if (range != nullptr) {
        // The offsets may come in either order: 12 to 5 becomes start 5, length 7. An empty
        // selection falls through to the caret.
        TextRange out{std::min(range->start_offset, range->end_offset),
                      std::abs(range->end_offset - range->start_offset)};
        g_free(range);
        if (out.length > 0) return out;
      }
    }
    const int caret = atspi_text_get_caret_offset(text.get(), &error);
    if (error != nullptr || caret < 0) {
      clear(error);
      return std::nullopt;
    }
    return TextRange{caret, 0};
  });
}

std::optional<std::string> FocusedText::text() {
  const std::int32_t pid = front_pid(apps_);
  return loop_->call<std::string>([pid]() -> std::optional<std::string> {
    Ref<AtspiText> text = focused_text(pid);
    if (!text) return std::nullopt;
    GError* error = nullptr;
    gchar* all = atspi_text_get_text(text.get(), 0, -1, &error);
    clear(error);
    if (all == nullptr) return std::nullopt;
    std::string out = foundation::utf8::lossy(all);
    g_free(all);
    return out;
  });
}

// False also covers a timeout, after which the queued job may still run and move the selection.
bool FocusedText::select(TextRange range) {
  if (range.start < 0 || range.length < 0) return false;
  const std::int32_t pid = front_pid(apps_);
  return loop_
      ->call<bool>([pid, range]() -> std::optional<bool> {
        Ref<AtspiText> text = focused_text(pid);
        if (!text) return false;
        GError* error = nullptr;
        const int count = atspi_text_get_character_count(text.get(), &error);
        clear(error);
        // A failed count is -1, so this also refuses every range when the length is unknown. A
        // range ending exactly at the count is allowed.
        if (range.end() > count) return false;
        const auto start = static_cast<gint>(range.start);
        const auto end = static_cast<gint>(range.end());
        gboolean ok = FALSE;
        if (range.length == 0) {
          ok = atspi_text_set_caret_offset(text.get(), start, &error);
        } else if (atspi_text_get_n_selections(text.get(), &error) > 0) {
          // Replaces the first selection instead of adding another beside it; adding is only for a
          // text that has none.
          ok = atspi_text_set_selection(text.get(), 0, start, end, &error);
        } else {
          clear(error);
          ok = atspi_text_add_selection(text.get(), start, end, &error);
        }
        clear(error);
        return ok != FALSE;
      })
      .value_or(false);
}

std::optional<Rect> FocusedText::bounds(TextRange range) {
  if (range.start < 0 || range.length < 0) return std::nullopt;
  const std::int32_t pid = front_pid(apps_);
  return loop_->call<Rect>([pid, range]() -> std::optional<Rect> {
    Ref<AtspiText> text = focused_text(pid);
    if (!text) return std::nullopt;
    GError* error = nullptr;
    const int count = atspi_text_get_character_count(text.get(), &error);
    clear(error);
    if (range.end() > count) return std::nullopt;
    const auto start = static_cast<gint>(range.start);
    AtspiRect* box = nullptr;
    if (range.length > 0) {
      box = atspi_text_get_range_extents(text.get(), start, static_cast<gint>(range.end()),
                                         ATSPI_COORD_TYPE_SCREEN, &error);
      clear(error);
      std::optional<Rect> out = to_rect(box);
      g_free(box);
      return out;
    }
    // The caret: a zero-width box at the left edge of the character after it, or at the right
    // edge of the last one at the end of the text.
    const bool at_end = start == count && count > 0;
    box = atspi_text_get_character_extents(text.get(), at_end ? start - 1 : start,
                                           ATSPI_COORD_TYPE_SCREEN, &error);
    clear(error);
    std::optional<Rect> out = to_rect(box);
    g_free(box);
    if (out) {
      if (at_end) out->x += out->width;
      out->width = 0;
    }
    return out;
  });
}

}  // namespace platform_integration::atspi
