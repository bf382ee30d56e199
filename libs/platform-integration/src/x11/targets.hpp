// Translating between X11 selection targets and the clipboard's type names, and converting the
// bytes on the way. Pure functions: no display needed, so they are table-tested and fuzzed.
//
// Everything coming from another program is untrusted: a conversion that cannot be made answers
// nothing (the value is then treated as not offered), never a partial value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_integration/clipboard.hpp"

namespace platform_integration::x11 {

// Most targets resolved from one TARGETS list; an owner announcing more is cut there.
inline constexpr std::size_t kMaxTargets = 1024;

// X11's own protocol targets (TARGETS, MULTIPLE, TIMESTAMP, SAVE_TARGETS, DELETE, INCR, ...),
// which are never shown as types.
bool is_protocol_target(std::string_view target);

// The clipboard's type for one X11 target: kPlainText for the text targets, kFileUrls for both
// file-list forms, the target itself otherwise; nothing for protocol targets.
std::optional<std::string> type_of_target(std::string_view target);

// The types of a TARGETS list in the owner's order, each once, protocol targets left out.
std::vector<std::string> types_of_targets(const std::vector<std::string>& targets);

// The X11 targets to ask for `type`, best first.
std::vector<std::string> fetch_targets(std::string_view type);

// The clipboard's bytes of a value received for `target`: STRING from Latin-1 to UTF-8, HTML to
// UTF-8, the file-list forms to CRLF-ended local file URLs. Nothing when the bytes cannot be
// converted (HTML that is neither UTF-8 nor UTF-16 with a byte-order mark, a file list without a
// single local file).
std::optional<std::string> from_target(std::string_view target, std::string bytes);

// Every X11 target under which an offer is served, in the offer's order: each type under all its
// names (STRING only when the text is representable in Latin-1).
std::vector<std::string> offered_targets(const Offer& offer);

// The bytes served for `target` from `offer`; nothing when the offer does not hold it.
std::optional<std::string> to_target(const Offer& offer, std::string_view target);

// Conversions used above, exposed for tests.
std::optional<std::string> html_to_utf8(std::string_view bytes);
std::optional<std::string> local_file_urls(std::string_view uri_list);
std::optional<std::string> file_urls_from_gnome(std::string_view copied_files);
std::string gnome_from_file_urls(std::string_view uri_list);
std::string latin1_to_utf8(std::string_view bytes);
std::optional<std::string> utf8_to_latin1(std::string_view text);

}  // namespace platform_integration::x11
