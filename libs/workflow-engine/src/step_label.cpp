/*
 * Gives each step a one-line English caption with its settings filled in. The variant's active
 * alternative picks the wording, and the captions for formats and text actions come from shared
 * helpers. The text holds UTF-8 characters such as "×" and "°", so its byte length is not its
 * width.
 */
#include <string>
#include <type_traits>

#include "labels.hpp"
#include "workflow_engine/step.hpp"

namespace workflow_engine {

using detail::decimal;

std::string Step::label() const {
  return std::visit(
      [](const auto& s) -> std::string {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, Resize>) {
          return "Resize to max " + decimal(s.max_width) + "×" + decimal(s.max_height);
        } else if constexpr (std::is_same_v<T, Convert>) {
          return "Convert to " + std::string(detail::format_caption(s.format));
        } else if constexpr (std::is_same_v<T, Compress>) {
          // With a size target the quality is shown as an upper limit: 80 and 400 give "Compress
          // (quality ≤ 80, target 400 KB)". Without one, 72 gives "Compress (quality 72)".
          if (s.target_kb) {
            return "Compress (quality ≤ " + decimal(s.quality) + ", target " +
                   decimal(*s.target_kb) + " KB)";
          }
          return "Compress (quality " + decimal(s.quality) + ")";
        } else if constexpr (std::is_same_v<T, Rotate>) {
          return "Rotate " + decimal(s.degrees) + "°";
        } else if constexpr (std::is_same_v<T, Rename>) {
          return "Rename to “" + s.pattern + "”";
        } else if constexpr (std::is_same_v<T, CleanText>) {
          return "Text: " + detail::action_caption(s.action);
        } else if constexpr (std::is_same_v<T, Zip>) {
          // The name carries no extension, so it is added here: "Archive" reads "Pack into
          // Archive.zip".
          return "Pack into " + s.name + ".zip";
        } else {
          static_assert(std::is_same_v<T, Pdf>);
          return "Combine into " + s.name + ".pdf";
        }
      },
      kind);
}

}  // namespace workflow_engine
