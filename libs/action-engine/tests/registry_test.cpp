/*
 * Checks the catalogue of actions and its JSON form. The tests read it through registry() for the
 * full list and find() for one entry, then compare identifiers, parameters and serialised text
 * with literal expectations. One test also runs the identifiers through the text engine, so that
 * the catalogue and the engine cannot drift apart unnoticed. Adding, moving or renaming an action
 * therefore means updating the expectations here.
 */
#include "action_engine/registry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_engine/text.hpp"

namespace {

using namespace action_engine::registry;

// Serialises one action with a fresh writer, so the result holds nothing but that action's object.
std::string json_of(const Action& a) {
  foundation::json::Writer w;
  write_json(w, a);
  return w.take();
}

TEST(Registry, IdsInCatalogueOrder) {
  // The comparison covers order as well as content: 20 text actions, then 9 for images, then 9 for
  // files.
  const std::vector<std::string> expected = {
      "text.plain",       "text.trim",        "text.empty_lines",   "text.clean",
      "text.upper",       "text.lower",       "text.title",         "text.sort",
      "text.unique",      "text.emails",      "text.urls",          "text.phones",
      "text.json_pretty", "text.json_minify", "text.html_to_text",  "text.markdown",
      "text.url_encode",  "text.url_decode",  "text.base64_encode", "text.base64_decode",
      "image.preset",     "image.resize",     "image.compress",     "image.convert",
      "image.rotate",     "image.strip",      "image.pdf",          "image.zip",
      "image.save",       "file.zip",         "file.extract",       "file.rename",
      "file.hash",        "file.compare",     "file.reveal",        "file.copy_path",
      "file.copy_name",   "file.terminal"};
  std::vector<std::string> ids;
  for (const Action& a : registry()) ids.push_back(a.id);
  EXPECT_EQ(ids, expected);
}

TEST(Registry, TextActionsAreExactlyTheOnesRunKnows) {
  for (const Action& a : registry()) {
    // Stays true when run succeeds and also when it fails for another reason. With "x",
    // text.emails throws NothingFound, which still proves that the engine knows the identifier.
    bool known = true;
    try {
      action_engine::text::run(a.id, "x");
    } catch (const action_engine::TextError& e) {
      known = e.kind() != action_engine::TextError::Kind::UnknownAction;
    }
    // Works in both directions: a text action missing from the engine fails, and so does an image
    // or file action that the engine accepts.
    EXPECT_EQ(known, a.input == ActionInput::Text) << a.id;
    if (a.input == ActionInput::Text) {
      EXPECT_EQ(a.output, ActionOutput::Text) << a.id;
      EXPECT_FALSE(a.multi) << a.id;
      EXPECT_TRUE(a.params.empty()) << a.id;
    }
  }
}

TEST(Registry, FindIsExact) {
  // A fatal check, because the following lines dereference the result of find.
  ASSERT_TRUE(find("text.upper"));
  EXPECT_EQ(find("text.upper")->name, "UPPERCASE");
  EXPECT_EQ(find("file.terminal")->name, "Open Terminal Here");
  // No case folding, trimming or prefix matching: "text" finds nothing although many identifiers
  // begin with it.
  for (const char* id : {"Text.upper", "text.upper ", "text", ""}) EXPECT_FALSE(find(id)) << id;
}

TEST(Registry, JsonForm) {
  EXPECT_EQ(json_of(*find("text.plain")),
            R"({"id":"text.plain","name":"Remove Formatting",)"
            R"("description":"Keep only plain text )"
            "\u2013"
            R"( drops styles, invisible characters and odd spaces","input":"text",)"
            R"("output":"text","params":[],)"
            R"("keywords":"plain clean paste unformatted strip style","multi":false})");
  // Defaults are JSON strings even for number parameters ("1920"), whereas min and max are JSON
  // numbers.
  EXPECT_EQ(json_of(*find("image.resize")),
            R"({"id":"image.resize","name":"Resize Images",)"
            R"("description":"Scale down to a maximum width/height, keeping the aspect ratio",)"
            R"("input":"image","output":"files","params":[)"
            R"({"key":"maxWidth","label":"Max width","kind":"number","default":"1920",)"
            R"("options":[],"min":16,"max":20000},)"
            R"({"key":"maxHeight","label":"Max height","kind":"number","default":"1920",)"
            R"("options":[],"min":16,"max":20000}],)"
            R"("keywords":"scale smaller dimensions 1920","multi":true})");
  // A parameter without limits still has both members, written as null, so readers can rely on the
  // keys being present. A minimum of 0 is written as 0 and stays distinct from having none.
  EXPECT_EQ(json_of(*find("file.rename")),
            R"({"id":"file.rename","name":"Batch Rename",)"
            R"("description":"Rename with a pattern: {name} {n} {n:3} {date} {ext}",)"
            R"("input":"files","output":"files","params":[)"
            R"({"key":"pattern","label":"Pattern","kind":"text","default":"{name}-{n}",)"
            R"("options":[],"min":null,"max":null},)"
            R"({"key":"start","label":"Start at","kind":"number","default":"1",)"
            R"("options":[],"min":0,"max":1000000}],)"
            R"("keywords":"rename number sequence","multi":true})");
}

TEST(Registry, ParametersOfTheImageActions) {
  // Parameters are addressed by position below, so reordering an action's parameters breaks these
  // checks even when their content is unchanged.
  const Action preset = *find("image.preset");
  ASSERT_EQ(preset.params.size(), 1u);
  EXPECT_EQ(preset.params[0].kind, ParamKind::Select);
  EXPECT_EQ(preset.params[0].default_value, "web");
  EXPECT_EQ(preset.params[0].options,
            (std::vector<std::string>{"email", "web", "social", "small", "hq"}));
  // A parameter without a limit holds no value at all, which is what appears as null in the JSON
  // form.
  EXPECT_FALSE(preset.params[0].min);
  EXPECT_EQ(find("image.compress")->params[0].default_value, "80");
  EXPECT_EQ(find("image.convert")->params[1].default_value, "82");
  EXPECT_EQ(find("image.rotate")->params[0].options,
            (std::vector<std::string>{"90", "180", "270"}));
  const Action compress = *find("image.compress");
  EXPECT_EQ(compress.params[1].label, "Target KB (0 = off)");
  EXPECT_EQ(compress.params[1].max, 100000);
}

TEST(Registry, ListIsAJsonArray) {
  foundation::json::Writer w;
  write_json(w, registry());
  // Parsing the written text back shows that the list is well-formed JSON, without spelling out
  // all its entries.
  foundation::json::Value v = foundation::json::parse(w.str());
  // Fatal, because front() and back() must not be called on an empty array.
  ASSERT_EQ(v.items.size(), 38u);
  EXPECT_EQ(v.items.front().find("id")->text, "text.plain");
  EXPECT_EQ(v.items.back().find("id")->text, "file.terminal");
}

}  // namespace
