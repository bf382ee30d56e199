#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "commands_fixture.hpp"
#include "paste/platform_writer.hpp"
#include "root/registration.hpp"

namespace vorlix::test_support {
namespace {

// Commands of the table that no body answers yet.
const std::set<std::string, std::less<>> kWithoutBody = {};

TEST(Registration, EveryCommandOfTheTableHasABody) {
  TempDir dir;
  shell::HeadlessShell shell;
  pi::fake::FakePlatform fake;
  std::shared_ptr<AppState> state = make_state(dir);
  ShellHooks hooks(shell);
  paste::PlatformWriter writer(*state, shell, fake.platform());
  std::map<std::string, commands::Answer> answers;
  {
    commands::Dispatcher dispatcher(state, shell);
    register_commands(dispatcher, {fake.platform(), writer, hooks});

    // Every body is run once with no arguments: it must be there, and must answer (most with an
    // argument error) without crashing.
    std::size_t sent = 0;
    for (const commands::CommandSpec& spec : commands::command_table()) {
      commands::Invocation inv;
      inv.name = std::string(spec.name);
      inv.payload = foundation::json::parse("{}");
      inv.window = "main";
      inv.responder = [&answers, name = inv.name](commands::Answer a) { answers[name] = a; };
      const bool found = dispatcher.dispatch(std::move(inv));
      EXPECT_EQ(found, !kWithoutBody.contains(spec.name)) << spec.name;
      ++sent;
    }
    EXPECT_TRUE(shell.run_until([&] { return answers.size() == sent; }));
  }
  for (const commands::CommandSpec& spec : commands::command_table()) {
    const std::string name(spec.name);
    ASSERT_TRUE(answers.contains(name)) << name;
    const bool not_found =
        answers[name] == commands::Answer::failure("Command " + name + " not found");
    EXPECT_EQ(not_found, kWithoutBody.contains(name)) << name << ": " << answers[name].json;
  }
}

}  // namespace
}  // namespace vorlix::test_support
