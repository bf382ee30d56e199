// The launcher: every request is logged; none starts anything.
#include "fake/state.hpp"

namespace platform_integration::fake {
namespace {

// Logs the request under `kind` whether it succeeds or not. A refusal is marked in the log before
// the exception leaves, so the attempt stays visible.
void launch(State& s, Event::Kind kind, std::string subject) {
  std::lock_guard lock(s.mutex);
  if (auto message = s.failing_locked(Op::Launch)) {
    s.note_locked(kind, std::move(subject), "refused");
    throw PlatformError(PlatformError::Kind::Failed, *message);
  }
  s.note_locked(kind, std::move(subject));
}

}  // namespace

void FakeLauncher::open(const std::string& path_or_url) {
  launch(s_, Event::Kind::Open, path_or_url);
}

void FakeLauncher::reveal(const std::string& path) {
  launch(s_, Event::Kind::Reveal, path);
}

// Folder "/tmp" with the command "ls", "-l" is logged as "/tmp -- ls -l", and without a command as
// "/tmp" alone. Arguments are joined without quotes, so the line does not show where one that
// contains spaces ends.
void FakeLauncher::open_terminal(const std::string& folder,
                                 const std::vector<std::string>& command) {
  std::string subject = folder;
  if (!command.empty()) subject += " --";
  for (const std::string& arg : command) subject += " " + arg;
  launch(s_, Event::Kind::Terminal, std::move(subject));
}

}  // namespace platform_integration::fake
