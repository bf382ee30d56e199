// The focused text field of the application in front: accessibility reads, selection, and how
// the field reacts to keys.
#include <algorithm>

#include "fake/state.hpp"
#include "foundation/utf8.hpp"

namespace platform_integration::fake {
namespace {

namespace utf8 = foundation::utf8;

// Bounds are worked out on a grid in which each character fills one cell of this size.
constexpr double kCellWidth = 8;
constexpr double kLineHeight = 16;

// Ranges count characters as utf8::count() does, not bytes; a byte length here would let a range
// run past the text.
std::int64_t length_of(const std::string& text) {
  return static_cast<std::int64_t>(utf8::count(text));
}

// An empty range at the very end is inside: in a text of 5, start 5 with length 0 passes, while
// start 3 with length 3 ends at 6 and fails.
bool inside(TextRange range, const std::string& text) {
  return range.start >= 0 && range.length >= 0 && range.end() <= length_of(text);
}

}  // namespace

// The focus may lie before the anchor, so the two are put in order: anchor 5 and focus 2 give
// start 2, length 3.
TextRange DocumentState::selection() const {
  return TextRange{std::min(anchor, focus), std::max(anchor, focus) - std::min(anchor, focus)};
}

// Keys and select() move only the anchor and focus, so the selection stored in `document` is out
// of date and is filled in here.
Document DocumentState::snapshot() const {
  Document out = document;
  out.selection = selection();
  return out;
}

// Settles first, so that keys and reads reach an app whose activation has just fallen due. The
// pointer refers into the map and is to be used only while the mutex is held. Null means that no
// app is in front or that it has no document.
DocumentState* State::front_document_locked() {
  settle_locked();
  if (!front) return nullptr;
  auto it = documents.find(front->app_id);
  return it == documents.end() ? nullptr : &it->second;
}

// Applies a key to the front document. Chords other than the four below change nothing.
void State::deliver_locked(const KeyChord& chord) {
  DocumentState* doc = front_document_locked();
  if (doc == nullptr) return;
  const Modifiers none{};
  const Modifiers control{.control = true};
  const Modifiers shift{.shift = true};
  std::string& text = doc->document.text;

  if (chord == KeyChord{Key::V, control}) {
    const std::string* clip = offer.find(kPlainText);
    // Without plain text on the clipboard nothing is pasted and no undo step is made.
    if (clip == nullptr) return;
    std::string insert = utf8::lossy(*clip);
    // Saved before the text changes, with the anchor and focus, so that undo brings back the
    // selection too.
    doc->undo.push_back({text, doc->anchor, doc->focus});
    TextRange sel = doc->selection();
    // The selection counts characters but replace() counts bytes. In "héllo", start 1 with length
    // 1 becomes bytes 1 to 3, since é takes two.
    std::size_t from = utf8::byte_offset(text, static_cast<std::size_t>(sel.start));
    std::size_t to = utf8::byte_offset(text, static_cast<std::size_t>(sel.end()));
    text.replace(from, to - from, insert);
    // The caret ends up behind the pasted text with nothing selected: pasting "ab" at 1 puts it at
    // 3.
    doc->anchor = doc->focus = sel.start + length_of(insert);
  } else if (chord == KeyChord{Key::Z, control}) {
    if (doc->undo.empty()) return;
    DocumentState::Undo last = std::move(doc->undo.back());
    doc->undo.pop_back();
    text = std::move(last.text);
    doc->anchor = last.anchor;
    doc->focus = last.focus;
  } else if (chord == KeyChord{Key::Left, shift}) {
    // Only the focus moves, so the selection grows or shrinks from its fixed anchor: from a caret
    // at 4, two presses select start 2, length 2.
    if (doc->focus > 0) --doc->focus;
  } else if (chord == KeyChord{Key::Left, none}) {
    // With a selection, Left goes to its start and no further; only a bare caret steps back by
    // one.
    if (doc->anchor != doc->focus) {
      doc->focus = std::min(doc->anchor, doc->focus);
    } else if (doc->focus > 0) {
      --doc->focus;
    }
    doc->anchor = doc->focus;
  }
}

std::optional<TextRange> FakeAccessibility::selection() {
  std::lock_guard lock(s_.mutex);
  if (s_.failing_locked(Op::Accessibility)) return std::nullopt;
  DocumentState* doc = s_.front_document_locked();
  if (doc == nullptr) return std::nullopt;
  return doc->selection();
}

std::optional<std::string> FakeAccessibility::text() {
  std::lock_guard lock(s_.mutex);
  if (s_.failing_locked(Op::Accessibility)) return std::nullopt;
  DocumentState* doc = s_.front_document_locked();
  if (doc == nullptr) return std::nullopt;
  return doc->document.text;
}

bool FakeAccessibility::select(TextRange range) {
  std::lock_guard lock(s_.mutex);
  std::string subject = decimal(range.start) + "+" + decimal(range.length);
  DocumentState* doc = s_.front_document_locked();
  // The refusal is asked for first, so it is used up even when there is no document or the range
  // is bad. All four causes look alike to the caller and in the log.
  if (s_.failing_locked(Op::Accessibility) || doc == nullptr || !doc->document.takes_selection ||
      !inside(range, doc->document.text)) {
    s_.note_locked(Event::Kind::Select, std::move(subject), "refused");
    return false;
  }
  // The focus goes to the end, so a later Shift+Left shortens the selection from the right.
  doc->anchor = range.start;
  doc->focus = range.end();
  s_.note_locked(Event::Kind::Select, std::move(subject));
  return true;
}

std::optional<Rect> FakeAccessibility::bounds(TextRange range) {
  std::lock_guard lock(s_.mutex);
  if (s_.failing_locked(Op::Accessibility)) return std::nullopt;
  DocumentState* doc = s_.front_document_locked();
  if (doc == nullptr || !doc->document.reports_bounds || !inside(range, doc->document.text)) {
    return std::nullopt;
  }
  // The cell of the range's first character, widened by one cell per further character.
  const std::string& text = doc->document.text;
  std::int64_t line = 0;
  std::int64_t column = 0;
  std::size_t i = 0;
  for (std::int64_t n = 0; n < range.start; ++n) {
    if (utf8::next(text, i) == U'\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return Rect{doc->document.origin_x + static_cast<double>(column) * kCellWidth,
              doc->document.origin_y + static_cast<double>(line) * kLineHeight,
              static_cast<double>(range.length) * kCellWidth, kLineHeight};
}

void FakeDesktop::set_document(const std::string& app_id, Document document) {
  std::lock_guard lock(state_->mutex);
  // Measured before the document is moved into its state. The start is clamped first and the end
  // then kept at or after it: in a text of 5, start 3 with length 10 becomes 3 to 5.
  std::int64_t length = length_of(document.text);
  std::int64_t start = std::clamp<std::int64_t>(document.selection.start, 0, length);
  std::int64_t end = std::clamp<std::int64_t>(document.selection.end(), start, length);
  DocumentState doc;
  doc.document = std::move(document);
  doc.anchor = start;
  doc.focus = end;
  // Replaces any earlier document of the app together with its undo steps.
  state_->documents.insert_or_assign(app_id, std::move(doc));
}

std::optional<Document> FakeDesktop::document(std::string_view app_id) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->documents.find(app_id);
  if (it == state_->documents.end()) return std::nullopt;
  return it->second.snapshot();
}

}  // namespace platform_integration::fake
