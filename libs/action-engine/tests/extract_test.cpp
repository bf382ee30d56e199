/*
 * Checks the three actions that pull email addresses, links and phone numbers out of free text.
 * The tests hand an action identifier, the label of its error message and a table of inputs to one
 * helper, which calls run on them in turn. Matches come back joined by line breaks in order of
 * first appearance, with later repeats dropped. Finding nothing is an exception, so the helper
 * judges a case in one of two ways.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_engine/text.hpp"

namespace {

using action_engine::TextError;
using action_engine::text::run;

struct Case {
  std::string in;
  std::string out;  // "" when nothing is found
};

void expect_extraction(const char* id, const char* label, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(id) + " of \"" + c.in + "\"");
    // An empty out never stands for an empty result: it sends the case to the branch below, where
    // run has to throw.
    if (!c.out.empty()) {
      EXPECT_EQ(run(id, c.in), c.out);
      continue;
    }
    try {
      std::string got = run(id, c.in);
      // Reached only when run returned instead of throwing.
      ADD_FAILURE() << "found \"" << got << "\"";
    } catch (const TextError& e) {
      EXPECT_EQ(e.kind(), TextError::Kind::NothingFound);
      EXPECT_EQ(std::string(e.what()), std::string("nothing found: ") + label);
    }
  }
}

TEST(Extract, Emails) {
  expect_extraction("text.emails", "no email addresses",
                    {
                        {"", ""},
                        {"write to nobody", ""},
                        {"Mail A.B@X.com, a.b@x.COM and c+d@y.co.uk.", "A.B@X.com\nc+d@y.co.uk"},
                        {"x@localhost or x@y.c", ""},
                        // Word boundaries are ASCII: a non-ASCII letter before the address
                        // does not stop it from being found.
                        {"\u00E9a@example.com", "a@example.com"},
                        {"a@example.com\u00E9", "a@example.com"},
                    });
}

TEST(Extract, Links) {
  expect_extraction("text.urls", "no links",
                    {
                        {"no links here", ""},
                        {"see https://x.org/a. and (http://y.org/b). Again HTTPS://X.ORG/A!",
                         "https://x.org/a\nhttp://y.org/b"},
                        {"www.example.com/path?q=1;, done", "www.example.com/path?q=1"},
                        {"<a href=\"https://x.org/q\">'https://y.org'</a> `http://z.org`",
                         "https://x.org/q\nhttps://y.org\nhttp://z.org"},
                        {"[http://a.org/x] {http://b.org}", "http://a.org/x\nhttp://b.org"},
                        {"ftp://x.org xhttp://y.org", ""},
                        {"\u00E9http://y.org", "http://y.org"},  // ASCII word boundary
                    });
}

// 7 to 15 digits are accepted; 6 and 16 are refused. Hyphens alone do not make a number, but they
// pass after a leading plus or a bracketed area code. Spellings with the same digits count as one
// number, and the first stays.
TEST(Extract, PhoneRule) {
  expect_extraction("text.phones", "no phone numbers",
                    {
                        {"on 2024-01-31 or 31.01.2024 or 1/2/2024", ""},
                        {"call 555-123-4567", ""},
                        {"call 555 123 4567", "555 123 4567"},
                        {"call +1 555-123-4567", "+1 555-123-4567"},
                        {"(555) 123-4567", "(555) 123-4567"},
                        {"0049 30 1234567", "0049 30 1234567"},
                        {"123456 and 1234567890123456", ""},
                        {"1234567 and 123456789012345", "1234567\n123456789012345"},
                        {"5551234567, 555 123 4567, (555) 123 4567", "5551234567"},
                        {"+49 30/1234 567", "+49 30/1234 567"},
                        // ASCII word boundary again: a letter such as "é" right after the
                        // last digit still ends the number.
                        {"tel 5551234567\u00E9", "5551234567"},
                    });
}

}  // namespace
