// Telling applications apart by WM_CLASS and the installed desktop entries.
#include "x11/identity.hpp"

#include <gtest/gtest.h>

namespace platform_integration::x11 {
namespace {

TEST(X11IdentityTest, WindowsResolveToTheirDesktopEntryElseTheirClass) {
  // The entries allow three ways to match: the third field, the last dotted part of the id, and
  // the whole id where the third field is empty. The nameless entry must show its id as its name.
  const std::vector<DesktopEntry> entries = {
      {"org.gnome.TextEditor", "Text Editor", "gnome-text-editor"},
      {"firefox-esr", "Firefox ESR", "firefox-esr"},
      {"org.example.Editor", "Example Editor", ""},
      {"xterm", "XTerm", ""},
      {"nameless", "", ""},
  };
  struct Case {
    const char* res_name;
    const char* res_class;
    FrontApp expected;
  };
  // The 7 handed in with each case must come back unchanged. No entry mentions Navigator, so
  // Firefox ESR has to be found by the class. With an empty class the instance name stands in, and
  // with both empty the result stays empty.
  const std::vector<Case> cases = {
      {"gnome-text-editor", "Gnome-text-editor", {"org.gnome.TextEditor", "Text Editor", 7}},
      {"Navigator", "firefox-esr", {"firefox-esr", "Firefox ESR", 7}},
      {"editor", "Editor", {"org.example.Editor", "Example Editor", 7}},  // last part of the id
      {"xterm", "XTerm", {"xterm", "XTerm", 7}},
      {"nameless", "Nameless", {"nameless", "nameless", 7}},
      {"tool", "SomeTool", {"SomeTool", "SomeTool", 7}},  // no entry: the class
      {"only-name", "", {"only-name", "only-name", 7}},
      {"", "", {"", "", 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe_app(entries, c.res_name, c.res_class, 7), c.expected) << c.res_class;
  }
}

TEST(X11IdentityTest, TerminalsAreKnownByClassOrInstance) {
  EXPECT_TRUE(is_terminal("xterm", "XTerm"));
  EXPECT_TRUE(is_terminal("gnome-terminal-server", "Gnome-terminal"));
  EXPECT_TRUE(is_terminal("Alacritty", "Alacritty"));
  EXPECT_TRUE(is_terminal("kitty", "kitty"));
  EXPECT_FALSE(is_terminal("gedit", "Gedit"));
  // Empty names must not match, as a loose prefix or substring comparison could let them.
  EXPECT_FALSE(is_terminal("", ""));
}

}  // namespace
}  // namespace platform_integration::x11
