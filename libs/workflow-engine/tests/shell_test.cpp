/*
 * Checks the way from a command template to a finished process: quoting values, expanding a
 * leading tilde, filling placeholders, running the command and writing its outcome as JSON. Tests
 * of the rendered text are backed by one that runs rendered scripts in real shells and compares
 * what they print. Process tests go through sh(), whose cancel flag stays clear, or call run_shell
 * directly when the flag matters. SHELL decides which program is started, so those tests set it
 * with a ScopedEnv beforehand; this changes the environment of the whole process, so tests must
 * not run side by side in threads.
 */
#include "workflow_engine/shell.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runner_support.hpp"
#include "workflow_engine/error.hpp"

namespace workflow_engine::flow {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::ScratchDir;

// Inside single quotes a shell treats nothing as special except the closing quote. Each quote in
// the text therefore closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'. Empty text still yields '' so that it remains an argument.
TEST(ShellQuote, WrapsEveryTextInSingleQuotes) {
  EXPECT_EQ(shell_quote(""), "''");
  EXPECT_EQ(shell_quote("plain"), "'plain'");
  EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
  EXPECT_EQ(shell_quote("''"), "''\\'''\\'''");
  EXPECT_EQ(shell_quote("$x `y` \"z\""), "'$x `y` \"z\"'");
}

TEST(ExpandHome, TurnsALeadingTildeIntoTheHomeFolder) {
  ScopedEnv home("HOME", "/home/me");
  // Set to a different folder to show that HOME takes precedence.
  ScopedEnv profile("USERPROFILE", "/profile");
  struct Case {
    const char* in;
    const char* out;
  };
  // Surrounding white space goes first, including the ideographic space U+3000. A backslash after
  // the tilde counts as a separator. In "~//abs" the rest after "~/" is itself absolute and
  // replaces the home folder, as in a path join. A tilde followed by a user name, or one further
  // inside, stays as it is.
  const std::vector<Case> cases = {
      {"  ~/Desktop \t", "/home/me/Desktop"},
      {"~", "/home/me"},
      {"~/", "/home/me/"},
      {"~\\Docs", "/home/me/Docs"},
      {"~//abs", "/abs"},
      {"~bob/x", "~bob/x"},
      {" /tmp/x ", "/tmp/x"},
      {"a/~/b", "a/~/b"},
      {" \u3000 ", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_home(c.in), c.out) << c.in;
}

TEST(ExpandHome, FallsBackToUserProfileOnlyForTildeSlash) {
  ScopedEnv home("HOME", std::nullopt);
  {
    ScopedEnv profile("USERPROFILE", "/profile");
    EXPECT_EQ(expand_home("~/x"), "/profile/x");
    // The bare tilde looks at HOME alone, so it stays unexpanded here.
    EXPECT_EQ(expand_home("~"), "~");
  }
  // The inner guard has put back whatever value the variable had before, so it has to be unset
  // explicitly.
  ScopedEnv profile("USERPROFILE", std::nullopt);
  EXPECT_EQ(expand_home(" ~/x "), "~/x");
  // An empty HOME counts as set: joining it with "x" gives the relative path "x", with no
  // fallback.
  ScopedEnv empty_home("HOME", "");
  EXPECT_EQ(expand_home("~/x"), "x");
  EXPECT_EQ(expand_home("~"), "");
}

TEST(RenderCommand, FillsPlaceholdersOnceWithQuotedValues) {
  struct Case {
    std::string tmpl;
    std::optional<std::string> current;
    std::vector<std::string> files;
    std::string expected;
  };
  // A placeholder for the current file stays as written when there is neither a current file nor a
  // list, while {files} with an empty list becomes nothing. The extension starts at the last dot,
  // so a.b.c gives a.b and c, but a dot that opens the name does not count: .profile has no
  // extension. A trailing slash is ignored when the name is taken. A byte that is not valid UTF-8
  // is replaced by U+FFFD.
  const std::vector<Case> cases = {
      {"ls {files}",
       std::nullopt,
       {"/a/one.png", "/b/it's.jpg"},
       "ls '/a/one.png' '/b/it'\\''s.jpg'"},
      {"ls {files}", std::nullopt, {}, "ls "},
      {"mv {file} {out}/{stem}.bak", std::nullopt, {}, "mv {file} '/o'/{stem}.bak"},
      {"{dir}|{name}|{stem}|{ext}", "/p/a.b.c", {}, "'/p'|'a.b.c'|'a.b'|'c'"},
      {"{stem}|{ext}", "/p/.profile", {}, "'.profile'|''"},
      {"{stem}|{ext}", "archive.tar.gz", {}, "'archive.tar'|'gz'"},
      {"{dir}|{name}|{stem}|{ext}", "/p/..", {}, "'/p'|'..'|'..'|''"},
      {"{dir}|{name}", "/", {}, "'.'|''"},
      {"{dir}|{name}", "bare.txt", {}, "''|'bare.txt'"},
      {"{dir}|{name}", "/a/b/", {}, "'/a'|'b'"},
      // Without a current file the first of the list is used.
      {"{file} {name}",
       std::nullopt,
       {"/x/first.png", "/y/second.png"},
       "'/x/first.png' 'first.png'"},
      // Inserted text is never searched again; {files} wins over {file}.
      {"{name} {files}{file}",
       "/p/{name}.png",
       {"/p/{out}"},
       "'{name}.png' '/p/{out}''/p/{name}.png'"},
      {"{ {nope} {FILE} {out", std::nullopt, {}, "{ {nope} {FILE} {out"},
      {"{out}{out}", std::nullopt, {}, "'/o''/o'"},
      {"{name}", std::string("x\xff.png"), {}, "'x\xEF\xBF\xBD.png'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render_command(c.tmpl, c.current, c.files, "/o"), c.expected) << c.tmpl;
  }
}

TEST(RenderCommand, QuotesForThePlaceTheTemplatePutsThePlaceholder) {
  // Holds the characters that matter in at least one context: both quotes, the dollar sign, the
  // backtick, the backslash and a line break.
  const std::string name = "a'b\"c$d`e\\f\ng";
  struct Case {
    std::string tmpl;
    std::string expected;
  };
  // A bare placeholder gets its own single quotes, and one inside template quotes is escaped for
  // that kind of quote. A command substitution within double quotes starts afresh as bare. In a
  // comment the line break becomes a space, since it would end the comment; in x# the sign is part
  // of a word and starts none. After a backslash a newline is inserted, so the pair is a line
  // continuation and the opening quote is not escaped. Backticks need a further layer, because the
  // shell strips one level of backslashes there.
  const std::vector<Case> cases = {
      {"x {file}", "x 'a'\\''b\"c$d`e\\f\ng'"},
      {"x '{file}'", "x 'a'\\''b\"c$d`e\\f\ng'"},
      {"x \"{file}\"", "x \"a'b\\\"c\\$d\\`e\\\\f\ng\""},
      {"x \"$({file})\"", "x \"$('a'\\''b\"c$d`e\\f\ng')\""},
      {"x # {file}", "x # a'b\"c$d`e\\f g"},
      {"x#{file}", "x#'a'\\''b\"c$d`e\\f\ng'"},
      {"x \\{file}", "x \\\n'a'\\''b\"c$d`e\\f\ng'"},
      {"x `{file}`", "x `'a'\\\\''b\"c\\$d\\`e\\\\f\ng'`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render_command(c.tmpl, name, {}, "/o"), c.expected) << c.tmpl;
  }
}

// The limit only stops a script that hangs: under load even a short script may take long.
ShellOutput sh(std::string_view command, std::chrono::milliseconds limit = 120s,
               std::string_view dir = "") {
  // Never set, so only the limit can cut the command short.
  std::atomic<bool> cancel{false};
  return run_shell(command, dir, limit, cancel);
}

TEST(RenderCommand, GivesAWordThatBeginsWithADashAsARelativePath) {
  struct Case {
    std::string tmpl;
    std::string expected;
  };
  // Programs take a word with a leading dash for an option, so the value gains "./" where it opens
  // a word, also behind an opening quote or a redirection. After {out}/ or x the dash is inside a
  // word, and a comment has no arguments, so those stay unchanged.
  const std::vector<Case> cases = {
      {"tar cf {out}/b.tar {name}", "tar cf '/o'/b.tar './-x.png'"},
      {"cp \"{file}\" '{stem}'", "cp \"./-x.png\" './-x'"},
      {"mv {file} {out}/{stem}-small.{ext} >{name}",
       "mv './-x.png' '/o'/'-x'-small.'png' >'./-x.png'"},
      {"echo x{name} # {name}", "echo x'-x.png' # -x.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render_command(c.tmpl, "-x.png", {}, "/o"), c.expected) << c.tmpl;
  }
}

// Returns the error text, or "accepted" when rendering succeeds. The name serves both as current
// file and as the whole list, so templates with {files} work too.
std::string refusal(std::string_view tmpl, std::string_view name = "a.png") {
  try {
    render_command(tmpl, std::string(name), {std::string(name)}, "/o");
  } catch (const WorkflowError& e) {
    EXPECT_EQ(e.kind(), WorkflowError::Kind::Invalid);
    return e.what();
  }
  return "accepted";
}

TEST(RenderCommand, RefusesPlacesWhereNoQuotingIsSafe) {
  const std::string advice =
      " cannot be quoted safely; use placeholders only as plain words, "
      "inside quotes or in a comment";
  // Arithmetic evaluates the text of its operands again after quotes are removed, so quoting
  // cannot keep a value plain data.
  EXPECT_EQ(refusal("echo $(( {stem} + 1 ))"),
            "{stem} inside arithmetic ($((…)), ((…)) or $[…])" + advice);
  // The numeric operators of [[ evaluate their operands as arithmetic too, unlike == or -f.
  EXPECT_EQ(refusal("[[ {stem} -eq 1 ]] && echo one"),
            "{stem} in a [[ … ]] test with -eq, -ne, -lt, -le, -gt, -ge or -v" + advice);
  EXPECT_EQ(refusal("cat <<{name}\nx\n{name}"), "{name} as a here-document's delimiter" + advice);
  // This refusal and the next depend on the file name, not on the template alone. The same kind of
  // template is accepted with names that have no line break and do not equal the delimiter.
  EXPECT_EQ(refusal("cat <<EOF\n{files}\nEOF", "a\nb.png"),
            "{files} inside a here-document cannot hold a line break; the file name contains one");
  EXPECT_EQ(refusal("cat <<'EOF'\n{name}\nEOF", "EOF"),
            "{name} inside a here-document would end it early: the file name makes a line equal "
            "to its delimiter \"EOF\"");
  // Tests that only compare text, and the end of the constructs, are understood.
  for (const char* fine :
       {"[[ -f {file} && {name} == *.png ]]", "echo $(( 1 + 2 )) {name}", "echo ${HOME} {name}",
        "a[1]=2; echo {name}", "let x=1; echo {name}", "case {name} in *.png) echo {name};; esac",
        "cat <<EOF\n$(( 1 ))\nEOF\necho {name}"}) {
    EXPECT_EQ(refusal(fine), "accepted") << fine;
  }
  // This check gets no file name, so a here-document passes here even though rendering may still
  // refuse certain names.
  EXPECT_NO_THROW(check_command_template("cat <<EOF > {out}/list.txt\n{files}\nEOF"));
  EXPECT_THROW(check_command_template("(( {stem} > 2 )) && echo big"), WorkflowError);
}

// Hostile file names crossed with template contexts, run through dash and bash: each case
// prints exactly the name as one argument or is refused before running; nothing else runs.
TEST(RenderCommand, HostileFileNamesNeverRunAsCode) {
  // Many of these would create a file called PWNED if a part ran as code. The others would be
  // changed by globbing, expansion or a second round of placeholder filling, be taken as an
  // option, or end a here-document early.
  const std::vector<std::string> names = {
      "a\"b'c.png",
      "$(touch PWNED).png",
      "`touch PWNED`.png",
      "a\\';touch PWNED;#.png",
      "line\nbreak;touch PWNED",
      ";touch PWNED;",
      "&touch PWNED&",
      "|touch PWNED|",
      "*",
      "[g]lob-hit",
      "--use-compress-program=touch PWNED;x.png",
      "'$'",
      "EOF",
      "x\nEOF\ntouch PWNED",
      "a[$(touch PWNED)]",
      "${HOME}$$",
      "{name}{file}",
      "back\\slash\\",
      "x\xff\xfe.png",
      "it\\\"s",
  };
  // Each of the two invalid bytes turns into one U+FFFD; the other names are expected unchanged.
  auto shown = [](const std::string& n) {
    return n == "x\xff\xfe.png" ? std::string("x\uFFFD\uFFFD.png") : n;
  };
  // PrintsOrRefused is for here-documents, where the outcome depends on the name: one with a line
  // break may be refused while a plain one prints.
  enum class Expect { Prints, Refused, PrintsOrRefused };
  struct Context {
    std::string tmpl;  // prints the value between ">" and "<"
    Expect expect;
    bool word = true;  // the value starts a word, so a leading "-" gains "./"
    // Set for rows using [[ or arrays, which a plain sh need not know.
    bool bash_only = false;
  };
  // Rows marked Refused are expected to throw for every name. Several of them spell eval in
  // different ways, since eval parses its arguments a second time and one layer of quoting would
  // be used up. In v={name} and in the here-documents the value does not start a word, so no "./"
  // is expected there.
  const std::vector<Context> contexts = {
      {"printf '>%s<\\n' {name}", Expect::Prints},
      {"printf '>%s<\\n' '{name}'", Expect::Prints},
      {"printf '>%s<\\n' \"{name}\"", Expect::Prints},
      {"printf '>%s<\\n' \"$(printf '%s' {name})\"", Expect::Prints},
      {"printf '>%s<\\n' \"$(printf '%s' \"{name}\")\"", Expect::Prints},
      {"printf '>%s<\\n' \"`printf '%s' {name}`\"", Expect::Prints},
      {"printf '>%s<\\n' \"`printf '%s' \"{name}\"`\"", Expect::Prints},
      {"v={name}; printf '>%s<\\n' \"$v\"", Expect::Prints, false},
      {"printf '>%s<\\n' \\{name}", Expect::Prints},
      {"printf '>%s<\\n' {name} \\\n# {name}\n", Expect::Prints},
      {"printf '>%s<\\n' \"$(printf '%s' {name} # {name}\n)\"", Expect::Prints},
      {"case {name} in *) printf '>%s<\\n' {name};; esac", Expect::Prints},
      {"[[ -n {name} ]] && printf '>%s<\\n' {name}", Expect::Prints, true, true},
      {"cat <<EOF\n>{name}<\nEOF", Expect::PrintsOrRefused, false},
      {"cat <<-EOF\n\t>{name}<\n\tEOF", Expect::PrintsOrRefused, false},
      {"cat <<'EOF'\n>{name}<\nEOF", Expect::PrintsOrRefused, false},
      {"printf '>%s<\\n' \"$(cat <<\"EOF\"\n{name}\nEOF\n)\"", Expect::PrintsOrRefused, false},
      {"x=(\"{name}\" 2); printf '>%s<\\n' \"${x[0]}\"", Expect::Prints, true, true},
      {"2>/dev/null cat <<\\\n EOF\n>{name}<\nEOF", Expect::PrintsOrRefused, false},
      {"printf '>%s<\\n' $'{name}'", Expect::Refused},
      {">/dev/null 2>&1 eval printf {name}", Expect::Refused},
      {"$(true)eval printf {name}", Expect::Refused},
      {"$\"\"'eval' printf {name}", Expect::Refused},
      {"printf '>%s<\\n' x >&{name}", Expect::Refused},
      {"echo \"$(cat <<EOF\nx )\"{name}", Expect::Refused},
      {"[\\\n[ {stem} -eq 1 ]]", Expect::Refused},
      {"printf '>%s<\\n' \"$(case {name} in *) printf %s {name};; esac)\"", Expect::Refused},
      {"printf '>%s<\\n' \"$(case x in x) printf %s;; esac)\" {name}", Expect::Refused},
      {"printf '>%s<\\n' ${x:-{name}}", Expect::Refused},
      {"echo $(( {stem} ))", Expect::Refused},
      {"[[ {stem} -eq 1 ]]", Expect::Refused},
      {"(( {stem} ))", Expect::Refused},
      {"a[{stem}]=1", Expect::Refused},
      {"a=([{stem}]=1)", Expect::Refused},
      {"let {stem}", Expect::Refused},
      {"\\eval \"printf '>%s<\\n' {name}\"", Expect::Refused},
      {"command 'eval' printf {name}", Expect::Refused},
      {"printf '>%s<\\n' \"`echo \\`printf %s {name}\\``\"", Expect::Refused},
  };
  // A login shell reads ~/.profile; an empty home keeps the user's start-up files out.
  ScratchDir home;
  ScopedEnv home_env("HOME", home.path());
  ScratchDir cwd;
  // Gives the patterns something to match: an unquoted * or [g]lob-hit would print as glob-hit.
  std::ofstream(cwd / "glob-hit") << "";
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    if (::access(shell, X_OK) != 0) continue;
    ScopedEnv env("SHELL", shell);
    for (const Context& c : contexts) {
      if (c.bash_only && std::string_view(shell) != "/bin/bash") continue;
      // The lines of all accepted names go into one script, so each context starts the shell once.
      // A name that broke out of its quotes would also disturb the lines after it and show up in
      // the comparison.
      std::string script;
      std::string expected;
      for (const std::string& n : names) {
        std::string line;
        try {
          // The folder in front keeps the path from starting with a dash, but {name} is still
          // exactly n, as no name contains a slash.
          line = render_command(c.tmpl, "/in/" + n, {}, "/o");
        } catch (const WorkflowError& e) {
          EXPECT_NE(c.expect, Expect::Prints) << c.tmpl << " refused " << n << ": " << e.what();
          // A refusal starts by naming the placeholder, so the message has to open with a brace.
          EXPECT_EQ(std::string(e.what()).find('{'), 0u) << e.what();
          continue;
        }
        EXPECT_NE(c.expect, Expect::Refused) << c.tmpl << " accepted " << n;
        script += line + "\n";
        std::string value = shown(n);
        // The option-like name, for example, is expected as "./--use-compress-program=touch
        // PWNED;x.png".
        if (c.word && value.starts_with('-')) value = "./" + value;
        expected += ">" + value + "<\n";
      }
      // The normal end for a Refused row: no line was accepted, so there is nothing to run.
      if (script.empty()) continue;
      ShellOutput out = sh(script, 120s, cwd.path());
      EXPECT_EQ(out.standard_output, expected) << shell << ": " << c.tmpl;
      EXPECT_EQ(out.standard_error, "") << shell << ": " << c.tmpl;
      EXPECT_EQ(out.code, 0) << shell << ": " << c.tmpl;
      EXPECT_FALSE(std::filesystem::exists(cwd / "PWNED")) << shell << ": " << c.tmpl;
      // Keeps a stray file from being blamed on the next context too.
      std::filesystem::remove(cwd / "PWNED");
    }
  }
}

TEST(RunShell, KeepsTheFirst200000BytesOfEachStreamAndDrainsTheRest) {
  ScopedEnv env("SHELL", "/bin/sh");
  // Both streams exceed the limit. If reading stopped at 200000 bytes, the writers would block on
  // a full pipe and the command would not end by itself. The final "done" lies past the limit and
  // is therefore missing from the result.
  ShellOutput out =
      sh("head -c 300000 /dev/zero | tr '\\0' a; head -c 250000 /dev/zero | "
         "tr '\\0' b >&2; echo done >&2");
  EXPECT_EQ(out.standard_output, std::string(200000, 'a'));
  EXPECT_EQ(out.standard_error, std::string(200000, 'b'));
  EXPECT_EQ(out.code, 0);
  EXPECT_FALSE(out.timed_out);
}

TEST(RunShell, ACharacterCutAtTheLimitEndsAsReplacement) {
  ScopedEnv env("SHELL", "/bin/sh");
  // 199999 bytes, then "é" (two bytes) of which one is kept.
  ShellOutput out = sh("head -c 199999 /dev/zero | tr '\\0' a; printf '\\303\\251'");
  // The byte \303 alone is not valid UTF-8. Its replacement takes three bytes, so the text ends up
  // at 200002 bytes, slightly over the limit.
  EXPECT_EQ(out.standard_output, std::string(199999, 'a') + "\uFFFD");
}

TEST(RunShell, ReportsExitStatusAndSignals) {
  ScopedEnv env("SHELL", "/bin/sh");
  ShellOutput three = sh("echo out; echo err >&2; exit 3");
  EXPECT_EQ(three.standard_output, "out\n");
  EXPECT_EQ(three.standard_error, "err\n");
  EXPECT_EQ(three.code, 3);
  EXPECT_FALSE(three.timed_out);

  // The shell kills itself. A death by signal has no exit code, so an empty code alone does not
  // mean that the limit was reached.
  ShellOutput killed = sh("kill -9 $$");
  EXPECT_EQ(killed.code, std::nullopt);
  EXPECT_FALSE(killed.timed_out);
}

TEST(RunShell, StopsACommandThatRunsPastTheLimit) {
  ScopedEnv env("SHELL", "/bin/sh");
  // The limit leaves a loaded machine time to start the shell and print before it is stopped.
  ShellOutput out = sh("echo begun; sleep 60; true", 5s);
  EXPECT_TRUE(out.timed_out);
  EXPECT_EQ(out.code, std::nullopt);
  EXPECT_GE(out.duration_ms, 5000u);
  EXPECT_EQ(out.standard_output, "begun\n");
}

// Reads the process state from Linux's /proc, where a missing entry means the process has ended.
// The command name stands in parentheses and may contain some itself, so the last one is searched
// for. In "123 (sleep) Z" it is at index 10 and the state at 12.
bool process_gone(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  std::size_t paren = line.rfind(')');
  // A zombie waits only for its new parent to reap it.
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

TEST(RunShell, ABackgroundProcessHoldingTheStreamsIsKilledAtTheLimit) {
  ScopedEnv env("SHELL", "/bin/sh");
  // The background sleep inherits the output streams and keeps them open after the shell has
  // exited, so the call waits on until the limit and then kills it.
  ShellOutput out = sh("sleep 30 & echo $!", 5s);
  // The shell itself ended on its own and in time.
  EXPECT_EQ(out.code, 0);
  EXPECT_FALSE(out.timed_out);
  // Must hold before the next line, where size() - 1 would wrap around on an empty string. That
  // line cuts off the newline.
  ASSERT_FALSE(out.standard_output.empty());
  std::string pid = out.standard_output.substr(0, out.standard_output.size() - 1);
  // A killed process does not vanish from /proc at once, so its state is polled with a deadline.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (!process_gone(pid) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(process_gone(pid)) << pid;
}

TEST(RunShell, ABackgroundProcessWithItsOwnOutputIsLeftAlone) {
  ScopedEnv env("SHELL", "/bin/sh");
  // With its output sent elsewhere, the sleep holds neither stream open. Both end with the shell,
  // and the call returns without waiting for the sleep.
  ShellOutput out = sh("sleep 30 >/dev/null 2>&1 & echo $!");
  EXPECT_EQ(out.code, 0);
  std::string pid = out.standard_output.substr(0, out.standard_output.size() - 1);
  // Has to be checked before the kill below, which clears away the surviving sleep.
  EXPECT_FALSE(process_gone(pid));
  ::kill(std::stoi(pid), SIGKILL);
}

TEST(RunShell, CancelKillsTheWholeGroupWithoutTimingOut) {
  ScopedEnv env("SHELL", "/bin/sh");
  std::atomic<bool> cancel{false};
  std::thread canceller([&cancel] {
    std::this_thread::sleep_for(200ms);
    cancel.store(true);
  });
  // One sleep runs in the background and one in the foreground, so killing the shell alone would
  // leave processes behind that hold the streams.
  ShellOutput out = run_shell("sleep 30 & sleep 30", "", 60s, cancel);
  // The thread refers to the local flag and must be joined before either is destroyed; destroying
  // a joinable thread ends the program.
  canceller.join();
  EXPECT_EQ(out.code, std::nullopt);
  EXPECT_FALSE(out.timed_out);
}

TEST(RunShell, ACancelFlagSetBeforehandStopsAtTheFirstCheck) {
  ScopedEnv env("SHELL", "/bin/sh");
  std::atomic<bool> cancel{true};
  // A flag that is already set yields an ordinary result without an exit code, not an exception.
  ShellOutput out = run_shell("sleep 30", "", 60s, cancel);
  EXPECT_EQ(out.code, std::nullopt);
  EXPECT_FALSE(out.timed_out);
}

TEST(RunShell, TheChildGetsOnlyStandardDescriptorsAndDefaultSignals) {
  ScopedEnv env("SHELL", "/bin/sh");
  // A descriptor opened elsewhere without close-on-exec, an ignored and a blocked signal.
  int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  // A copy made by dup2 does not have close-on-exec set, so it would pass into the child unless
  // closed there. The number 57 is well clear of the standard three.
  ASSERT_EQ(::dup2(leaked, 57), 57);
  struct sigaction ignore {};
  struct sigaction old_action {};
  // Ignored signals and the signal mask both survive exec, so the child has to be reset explicitly
  // to start with defaults.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGUSR2, &ignore, &old_action);
  sigset_t block;
  sigset_t old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &block, &old_mask);

  ShellOutput out =
      // No pipe is open while ls looks, and the shell reads its own status: a child reading it
      // could catch the shell blocking signals while it waits for that child.
      sh("ls /proc/$$/fd; while read -r l; do case $l in Sig[BI][lg]*) echo \"$l\";; esac; "
         "done < /proc/$$/status; read x; echo \"read=$?\"");

  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGUSR2, &old_action, nullptr);
  ::close(57);
  ::close(leaked);
  // Compared only after the signal state and descriptors of the test process are restored. Only 0,
  // 1 and 2 are open, and the zero masks mean nothing is blocked or ignored. The read fails with 1
  // because standard input is at its end.
  EXPECT_EQ(out.standard_output,
            "0\n1\n2\nSigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\nread=1\n");
}

TEST(RunShell, RunsInTheWorkingFolderOnlyWhenItIsAFolder) {
  ScopedEnv env("SHELL", "/bin/sh");
  ScratchDir dir;
  std::ofstream(dir / "file.txt") << "x";
  // A missing folder, a regular file and an empty name all fall back to this folder without an
  // error.
  const std::string own = std::filesystem::current_path().string();
  // pwd -P prints the path with symbolic links resolved, and the temporary folder may be reached
  // through one.
  std::string canonical = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(sh("pwd -P", 120s, dir.path()).standard_output, canonical + "\n");
  EXPECT_EQ(sh("pwd -P", 120s, dir / "missing").standard_output, own + "\n");
  EXPECT_EQ(sh("pwd -P", 120s, dir / "file.txt").standard_output, own + "\n");
  EXPECT_EQ(sh("pwd -P", 120s, "").standard_output, own + "\n");
}

TEST(RunShell, WithoutShellUsesTheUsersShellFromThePasswordDatabase) {
  // The entry lives in storage owned by the C library that a later lookup may overwrite, so the
  // shell's path is copied into a string right away.
  passwd* entry = ::getpwuid(::getuid());
  std::string expected = entry != nullptr && entry->pw_shell != nullptr && entry->pw_shell[0]
                             ? entry->pw_shell
                             : "/bin/sh";
  // An empty home keeps the user's start-up files from adding output.
  ScratchDir home;
  ScopedEnv home_env("HOME", home.path());
  // An empty, an unset and a non-UTF-8 SHELL are all treated as if none were given.
  for (std::optional<std::string> value :
       {std::optional<std::string>(""), std::optional<std::string>(std::nullopt),
        std::optional<std::string>("\xff")}) {
    ScopedEnv env("SHELL", value);
    // $0 holds the name the shell was started under, which reveals the program chosen.
    EXPECT_EQ(sh("echo \"$0\"").standard_output, expected + "\n");
  }
}

std::string shell_error(std::string_view command) {
  try {
    sh(command);
  } catch (const WorkflowError& e) {
    EXPECT_EQ(e.kind(), WorkflowError::Kind::Shell);
    return e.what();
  }
  return "no error";
}

TEST(RunShell, FailsCleanlyWhenTheShellCannotBeStarted) {
  {
    ScopedEnv env("SHELL", "/nonexistent/shell");
    EXPECT_EQ(shell_error("true"),
              "could not start the shell: No such file or directory (os error 2)");
  }
  ScopedEnv env("SHELL", "/bin/sh");
  // Linux limits a single argument to 128 KiB, so 200000 characters make exec fail with E2BIG,
  // which is 7. The error has to travel back from the failed start and must not look like an exit
  // code.
  EXPECT_EQ(shell_error("echo " + std::string(200000, 'x')),
            "could not start the shell: Argument list too long (os error 7)");
  // The explicit length of 15 keeps the NUL and the text behind it; without it the string would
  // end at "echo a". Program arguments end at a NUL as well, so such a command could not be passed
  // on whole.
  EXPECT_EQ(shell_error(std::string("echo a\0; echo b", 15)),
            "could not start the shell: the command line contains a NUL character");
}

TEST(ShellOutputJson, WritesTheMembersInOrder) {
  ShellOutput out{"a\n", "", 3, 12, false};
  EXPECT_EQ(to_json(out),
            R"({"stdout":"a\n","stderr":"","code":3,"durationMs":12,"timedOut":false})");
  // A missing exit code must appear as null, so that it differs from exit code 0.
  out.code.reset();
  out.timed_out = true;
  EXPECT_EQ(to_json(out),
            R"({"stdout":"a\n","stderr":"","code":null,"durationMs":12,"timedOut":true})");
}

}  // namespace
}  // namespace workflow_engine::flow
