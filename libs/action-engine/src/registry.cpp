/*
 * Holds the catalogue of actions as plain data, finds one entry by its id and writes entries as
 * JSON. Nothing is carried out here: the id is the link to the code that does the work, which for
 * the text entries is `text::run`. The catalogue is built anew on each call to `registry()`, so
 * there is no shared state and a caller may change or move from what it gets. The JSON writers
 * nest: a list writes its actions, and an action writes its parameters.
 */
#include "action_engine/registry.hpp"

namespace action_engine::registry {

namespace {

using In = ActionInput;
using Out = ActionOutput;

// Fills in what the text entries have in common: text in, text out, no parameters, and `multi`
// false. The braces fill `Action` by position, so a new or moved member there has to be followed
// here and in the entries written out below.
Action text_action(const char* id, const char* name, const char* description,
                   const char* keywords) {
  return Action{id, name, description, In::Text, Out::Text, {}, keywords, false};
}

// The default is text while the bounds are integers, so the compiler can't relate them; the entry
// has to keep the default inside its own range, as "80" lies within 10 to 100. The options stay
// empty for this kind.
ActionParam number(const char* key, const char* label, const char* default_value, std::int64_t min,
                   std::int64_t max) {
  return ActionParam{key, label, ParamKind::Number, default_value, {}, min, max};
}

// The default is given as the option's own text, not as its index, and has to be spelled exactly
// like one of `options`. The bounds are left unset, which `optional_int` later writes as null.
ActionParam select(const char* key, const char* label, const char* default_value,
                   std::vector<std::string> options) {
  return ActionParam{
      key, label, ParamKind::Select, default_value, std::move(options), std::nullopt, std::nullopt};
}

}  // namespace

// The order of the calls below is the order of the returned list, and so of the JSON array written
// from it. Ids have to stay distinct, because `find` stops at the first match.
std::vector<Action> registry() {
  std::vector<Action> a;
  // 20 text, 9 image and 9 file entries. The number just saves reallocations: a stale value costs
  // time but does not change the result.
  a.reserve(38);
  // Each "text." id needs a branch with the same spelling in `text::run`, which throws an unknown
  // action error for an id it does not list.
  a.push_back(
      text_action("text.plain", "Remove Formatting",
                  "Keep only plain text \u2013 drops styles, invisible characters and odd spaces",
                  "plain clean paste unformatted strip style"));
  a.push_back(text_action("text.trim", "Trim Whitespace",
                          "Remove spaces at the start and end of every line",
                          "clean spaces strip"));
  a.push_back(text_action("text.empty_lines", "Remove Empty Lines", "Delete blank lines",
                          "clean blank compact"));
  a.push_back(text_action("text.clean", "Clean Text",
                          "Plain text, trimmed lines, single blank lines",
                          "tidy normalize whitespace"));
  a.push_back(text_action("text.upper", "UPPERCASE", "Convert to upper case", "caps capital"));
  a.push_back(text_action("text.lower", "lowercase", "Convert to lower case", "small"));
  a.push_back(
      text_action("text.title", "Title Case", "Capitalise Every Word", "capitalize headline"));
  a.push_back(
      text_action("text.sort", "Sort Lines", "Sort lines alphabetically", "order alphabetical"));
  a.push_back(text_action("text.unique", "Remove Duplicate Lines",
                          "Keep the first occurrence of every line", "dedupe distinct"));
  a.push_back(text_action("text.emails", "Extract Emails", "List every email address found",
                          "mail addresses find"));
  a.push_back(text_action("text.urls", "Extract URLs", "List every link found", "links find http"));
  a.push_back(text_action("text.phones", "Extract Phone Numbers", "List every phone number found",
                          "telephone numbers find"));
  a.push_back(text_action("text.json_pretty", "JSON Pretty Print", "Format JSON with indentation",
                          "format beautify indent"));
  a.push_back(text_action("text.json_minify", "JSON Minify", "Compact JSON onto one line",
                          "compress compact"));
  a.push_back(text_action("text.html_to_text", "HTML to Text", "Strip tags and decode entities",
                          "strip tags"));
  a.push_back(text_action("text.markdown", "Convert to Markdown",
                          "Turn copied HTML (headings, links, lists, bold) into Markdown",
                          "md html"));
  a.push_back(text_action("text.url_encode", "URL Encode", "Percent-encode for use in a URL",
                          "escape percent"));
  a.push_back(
      text_action("text.url_decode", "URL Decode", "Decode percent-encoding", "unescape percent"));
  a.push_back(text_action("text.base64_encode", "Base64 Encode", "Encode text as Base64", "b64"));
  a.push_back(text_action("text.base64_decode", "Base64 Decode", "Decode Base64 to text", "b64"));

  // The image and file entries are written out in full, since they differ in parameters, output
  // and `multi`. In this one the default "web" is the second of the five options.
  a.push_back({"image.preset",
               "Optimize Images",
               "Apply a preset: Email, Website, Social Media, Small File, High Quality",
               In::Image,
               Out::Files,
               {select("preset", "Preset", "web", {"email", "web", "social", "small", "hq"})},
               "compress optimize preset email web social",
               true});
  // The two limits are separate parameters with the same range, 16 to 20000, so width and height
  // can be bounded differently.
  a.push_back({"image.resize",
               "Resize Images",
               "Scale down to a maximum width/height, keeping the aspect ratio",
               In::Image,
               Out::Files,
               {number("maxWidth", "Max width", "1920", 16, 20000),
                number("maxHeight", "Max height", "1920", 16, 20000)},
               "scale smaller dimensions 1920",
               true});
  // The label gives 0 the meaning "off" for the target size, so 0 has to remain inside the range
  // as well as being the default.
  a.push_back({"image.compress",
               "Compress Images",
               "Re-encode with a quality setting or a target size",
               In::Image,
               Out::Files,
               {number("quality", "Quality", "80", 10, 100),
                number("targetKb", "Target KB (0 = off)", "0", 0, 100000)},
               "smaller reduce size kb quality",
               true});
  a.push_back({"image.convert",
               "Convert Images",
               "Convert to PNG, JPG or WebP",
               In::Image,
               Out::Files,
               {select("format", "Format", "webp", {"webp", "jpeg", "png"}),
                number("quality", "Quality", "82", 10, 100)},
               "format webp jpg jpeg png",
               true});
  // The angle is a choice between three texts and not a number with bounds, so a value such as 45
  // is not on offer. Its default is the string "90".
  a.push_back({"image.rotate",
               "Rotate Images",
               "Rotate clockwise",
               In::Image,
               Out::Files,
               {select("degrees", "Degrees", "90", {"90", "180", "270"})},
               "turn orientation",
               true});
  // An empty parameter list is still written to the JSON, as an empty array.
  a.push_back({"image.strip",
               "Strip Metadata",
               "Re-save without EXIF/GPS metadata (same format, high quality)",
               In::Image,
               Out::Files,
               {},
               "exif gps privacy location",
               true});
  a.push_back({"image.pdf",
               "Combine to PDF",
               "One image per A4 page, in the current order",
               In::Image,
               Out::Files,
               {},
               "merge pdf document",
               true});
  a.push_back({"image.zip",
               "Export as ZIP",
               "Pack the images into one ZIP archive",
               In::Image,
               Out::Files,
               {},
               "archive bundle",
               true});
  a.push_back({"image.save",
               "Save Images to Folder",
               "Write the images as files",
               In::Image,
               Out::Files,
               {},
               "export files png",
               true});

  a.push_back({"file.zip",
               "ZIP Archive",
               "Pack files and folders into a ZIP",
               In::Files,
               Out::Files,
               {},
               "compress archive bundle",
               true});
  a.push_back({"file.extract",
               "Extract Archive",
               "Unpack a ZIP into a new folder (never overwrites)",
               In::Files,
               Out::Files,
               {},
               "unzip unpack",
               false});
  // The pattern parameter is built by hand because the helpers cover the number and select kinds,
  // not free text. It has neither options nor bounds. The braces in the description and the
  // default are literal characters of the strings here.
  a.push_back(
      {"file.rename",
       "Batch Rename",
       "Rename with a pattern: {name} {n} {n:3} {date} {ext}",
       In::Files,
       Out::Files,
       {ActionParam{
            "pattern", "Pattern", ParamKind::Text, "{name}-{n}", {}, std::nullopt, std::nullopt},
        number("start", "Start at", "1", 0, 1000000)},
       "rename number sequence",
       true});
  a.push_back({"file.hash",
               "Hash File (SHA-256)",
               "Compute the SHA-256 checksum",
               In::Files,
               Out::Info,
               {},
               "checksum sha256 verify",
               false});
  // A comparison takes two files, and `multi` is true here, unlike in the hash entry above. Both
  // report their result as Info, not as new files.
  a.push_back({"file.compare",
               "Compare Files",
               "Check whether two files are byte-identical",
               In::Files,
               Out::Info,
               {},
               "diff identical same",
               true});
  // This entry and the three after it have System as their output: they yield neither text for the
  // entry nor files nor a report.
  a.push_back({"file.reveal",
               "Show in Folder",
               "Open the containing folder",
               In::Files,
               Out::System,
               {},
               "finder explorer open containing",
               false});
  a.push_back({"file.copy_path",
               "Copy Path",
               "Copy the full path(s) as text",
               In::Files,
               Out::System,
               {},
               "path location",
               true});
  a.push_back({"file.copy_name",
               "Copy Filename",
               "Copy the file name(s) as text",
               In::Files,
               Out::System,
               {},
               "name",
               true});
  a.push_back({"file.terminal",
               "Open Terminal Here",
               "Open a terminal in the file's folder",
               In::Files,
               Out::System,
               {},
               "shell console cli cd",
               false});
  return a;
}

// Builds the whole catalogue and scans it in order, so a lookup costs one full construction; a
// caller with many ids to look up does better to keep one list from `registry()`. The match is
// exact and case-sensitive, and an unknown id gives an empty optional.
std::optional<Action> find(std::string_view id) {
  // The loop keeps the temporary vector alive until it ends, so the references into it stay valid
  // for the return inside.
  for (Action& a : registry()) {
    // `a` is a reference, so without the move the action with its strings and lists would be
    // copied. Moving from it does no harm, as the vector is destroyed on return.
    if (a.id == id) return std::move(a);
  }
  return std::nullopt;
}

// These names go into the JSON, so changing one changes what its readers see. The switch has no
// default branch, which lets a compiler warn when a new enumerator is not handled.
std::string_view to_string(ActionInput v) {
  switch (v) {
    case ActionInput::Text:
      return "text";
    case ActionInput::Image:
      return "image";
    case ActionInput::Files:
      return "files";
  }
  // Reached just for a value that is none of the enumerators above; without it the function would
  // run off its end, which is undefined behaviour.
  return "text";
}

std::string_view to_string(ActionOutput v) {
  switch (v) {
    case ActionOutput::Text:
      return "text";
    case ActionOutput::Files:
      return "files";
    case ActionOutput::Info:
      return "info";
    case ActionOutput::System:
      return "system";
  }
  return "text";
}

std::string_view to_string(ParamKind v) {
  switch (v) {
    case ParamKind::Number:
      return "number";
    case ParamKind::Select:
      return "select";
    case ParamKind::Text:
      return "text";
  }
  return "text";
}

namespace {

// Writes a value in both cases, because the caller has already written the key and a key without a
// value would break the JSON.
void optional_int(foundation::json::Writer& w, const std::optional<std::int64_t>& n) {
  if (n) {
    w.integer(*n);
  } else {
    w.null();
  }
}

}  // namespace

// Every parameter gets the same seven keys whatever its kind, so a reader need not test for their
// presence: a number has an empty "options" array, and a select has null for "min" and "max".
void write_json(foundation::json::Writer& w, const ActionParam& p) {
  w.begin_object();
  w.key("key").string(p.key);
  w.key("label").string(p.label);
  w.key("kind").string(to_string(p.kind));
  // Stays a string for numbers too: the quality setting gives "80" here, but the bare integers 10
  // and 100 as its bounds.
  w.key("default").string(p.default_value);
  w.key("options").begin_array();
  for (const std::string& o : p.options) w.string(o);
  w.end_array();
  w.key("min");
  optional_int(w, p.min);
  w.key("max");
  optional_int(w, p.max);
  w.end_object();
}

void write_json(foundation::json::Writer& w, const Action& a) {
  w.begin_object();
  w.key("id").string(a.id);
  w.key("name").string(a.name);
  w.key("description").string(a.description);
  w.key("input").string(to_string(a.input));
  w.key("output").string(to_string(a.output));
  w.key("params").begin_array();
  // Overload resolution picks the parameter writer above, which closes its own object before the
  // next one starts.
  for (const ActionParam& p : a.params) write_json(w, p);
  w.end_array();
  w.key("keywords").string(a.keywords);
  w.key("multi").boolean(a.multi);
  w.end_object();
}

// Writes a bare array in the order of the vector, with no object around it; an empty list gives an
// empty array.
void write_json(foundation::json::Writer& w, const std::vector<Action>& actions) {
  w.begin_array();
  for (const Action& a : actions) write_json(w, a);
  w.end_array();
}

}  // namespace action_engine::registry
