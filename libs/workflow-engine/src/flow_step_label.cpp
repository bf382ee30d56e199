/*
 * Makes the one-line description of a step that the progress reports show. The label is put
 * together from the members of whichever kind the step holds, with captions for formats and text
 * actions coming from the shared label helpers.
 */
#include <string>
#include <type_traits>

#include "labels.hpp"
#include "workflow_engine/flow_step.hpp"

namespace workflow_engine::flow {

using detail::decimal;

namespace {

// The text up to the first line feed, without a carriage return right before it.
std::string_view first_line(std::string_view s) {
  // Without a line feed find returns npos, and substr then keeps the whole text. "ls\r\npwd"
  // becomes "ls\r" here and "ls" after the next line.
  s = s.substr(0, s.find('\n'));
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string FlowStep::label() const {
  return std::visit(
      [](const auto& s) -> std::string {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, Image>) {
          std::string out = "Image version";
          // One limit is enough to show both, so a width of 1200 without a height reads "max
          // 1200×0".
          if (s.max_width != 0 || s.max_height != 0) {
            out += " max " + decimal(s.max_width) + "×" + decimal(s.max_height);
          }
          // A kept format is left out, because format_caption would call it "PNG".
          if (s.format != image_tools::OutFormat::keep) {
            out += " as ";
            out += detail::format_caption(s.format);
          }
          return out;
        } else if constexpr (std::is_same_v<T, Pdf>) {
          return "PDF “" + s.name + "”";
        } else if constexpr (std::is_same_v<T, Zip>) {
          return "ZIP “" + s.name + "”";
        } else if constexpr (std::is_same_v<T, Rename>) {
          return "Rename “" + s.pattern + "”";
        } else if constexpr (std::is_same_v<T, CleanText>) {
          return "Text: " + detail::action_caption(s.action);
        } else if constexpr (std::is_same_v<T, CopyTo>) {
          return "Copy to " + s.folder;
        } else {
          static_assert(std::is_same_v<T, Shell>);
          // A command may span several lines, but the label must stay on one.
          return "Run: " + std::string(first_line(s.command));
        }
      },
      kind);
}

}  // namespace workflow_engine::flow
