#include "clipboard_core/model.hpp"

#include <gtest/gtest.h>

#include "foundation/json.hpp"
#include "foundation/time.hpp"

namespace clipboard_core {
namespace {

namespace json = foundation::json;

TEST(ClipKind, NamesRoundTripAndParseIsExact) {
  for (int i = 0; i < 8; ++i) {
    auto kind = static_cast<ClipKind>(i);
    EXPECT_EQ(parse_clip_kind(clip_kind_name(kind)), kind);
  }
  EXPECT_EQ(clip_kind_name(ClipKind::Color), "color");
  for (const char* name : {"Text", "URL", "", "text ", "file"}) {
    EXPECT_FALSE(parse_clip_kind(name).has_value()) << name;
  }
}

TEST(ClipKind, ReadFromJson) {
  EXPECT_EQ(read_clip_kind(json::parse("\"url\"")), ClipKind::Url);
  try {
    read_clip_kind(json::parse("\"URL\""));
    FAIL();
  } catch (const json::Error& e) {
    EXPECT_EQ(e.message(),
              "unknown variant `URL`, expected one of `text`, `rich`, `url`, `code`, `color`, "
              "`table`, `image`, `files`");
  }
  EXPECT_THROW(read_clip_kind(json::parse("3")), json::Error);
}

TEST(ClipItemJson, EmptyOptionalsAreNull) {
  ClipItem item;
  item.id = 7;
  item.created_at = 1;
  item.used_at = 2;
  item.preview = "p";
  EXPECT_EQ(to_json(item),
            R"({"id":7,"kind":"text","createdAt":1,"usedAt":2,"title":null,"preview":"p",)"
            R"("text":null,"html":null,"hasHtml":false,"files":[],"image":null,)"
            R"("sourceApp":null,"charCount":0,"pinned":false,"favorite":false,"collections":[]})");
}

TEST(ClipItemJson, EveryMemberInOrder) {
  ClipItem item;
  item.id = 3;
  item.kind = ClipKind::Files;
  item.created_at = 10;
  item.used_at = 20;
  item.title = "T";
  item.preview = "a\"b";
  item.text = "x\ny";
  item.html = "<b>";
  item.has_html = true;
  item.files = {"/a", "/b"};
  item.image = ClipImage{"/i.png", "/i.webp", 4294967295u, 2, 18446744073709551615ull, "ab"};
  item.source_app = "Editor";
  item.char_count = 3;
  item.pinned = true;
  item.favorite = true;
  item.collections = {5, 9};
  EXPECT_EQ(to_json(item),
            R"({"id":3,"kind":"files","createdAt":10,"usedAt":20,"title":"T","preview":"a\"b",)"
            R"("text":"x\ny","html":"<b>","hasHtml":true,"files":["/a","/b"],)"
            R"("image":{"path":"/i.png","thumb":"/i.webp","width":4294967295,"height":2,)"
            R"("bytes":18446744073709551615,"hash":"ab"},"sourceApp":"Editor","charCount":3,)"
            R"("pinned":true,"favorite":true,"collections":[5,9]})");
}

TEST(ClipItemJson, ListsAndInvalidUtf8) {
  EXPECT_EQ(to_json(std::vector<ClipItem>{}), "[]");
  ClipItem a;
  a.preview = "ok\xff";
  a.text = std::string("\xc3", 1);
  std::string out = to_json(std::vector<ClipItem>{a, a});
  EXPECT_EQ(out.front(), '[');
  EXPECT_NE(out.find("\"preview\":\"ok\xEF\xBF\xBD\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"text\":\"\xEF\xBF\xBD\""), std::string::npos) << out;
  // The repaired text is valid JSON that reads back.
  EXPECT_EQ(json::parse(out).items.size(), 2u);
}

TEST(NowMs, ClockBeforeEpochReadsZero) {
  foundation::set_clock_for_testing([] { return std::int64_t{-5000}; });
  EXPECT_EQ(model::now_ms(), 0);
  foundation::set_clock_for_testing([] { return std::int64_t{1234}; });
  EXPECT_EQ(model::now_ms(), 1234);
  foundation::set_clock_for_testing({});
  EXPECT_GT(model::now_ms(), 1'600'000'000'000);
}

}  // namespace
}  // namespace clipboard_core
