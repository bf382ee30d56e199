// Saving captures, editing an entry's text, reading one entry and marking it used.
#include <charconv>

#include "clipboard_core/classify.hpp"
#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "foundation/json.hpp"
#include "foundation/sha256.hpp"
#include "foundation/utf8.hpp"
#include "scrub.hpp"

namespace clipboard_core {

namespace utf8 = foundation::utf8;

namespace {

constexpr std::string_view kFindHash = "SELECT id FROM items WHERE hash = ?1";

// Returns the id of the first row carrying this hash, or nullopt when no row does; save_capture
// uses that answer to choose between refreshing a row and inserting one.
std::optional<std::int64_t> find_hash(sqlite::Connection& db, const std::string& hash) {
  auto st = db.cached(kFindHash);
  st->bind_text(1, hash);
  if (!st->step()) return std::nullopt;
  return st->column_int(0);
}

std::string files_json(const std::vector<std::string>& files) {
  try {
    foundation::json::Writer w;
    w.begin_array();
    for (const std::string& f : files) w.string(f);
    w.end_array();
    return w.take();
  } catch (const foundation::json::Error& e) {
    // Rethrown as StoreError so callers of the store need not handle the JSON library's own
    // exception type.
    throw StoreError::json(e.what());
  }
}

}  // namespace

// Builds the key used for duplicate detection: kind name, a zero byte, then the content. Because
// the kind goes in first, equal text classified as two different kinds gives two different hashes.
// HTML and the source app are left out, so captures differing only in those count as duplicates.
std::string capture_hash(ClipKind kind, const Capture& capture) {
  foundation::Sha256 h;
  h.update(clip_kind_name(kind));
  h.update("\0", 1);
  switch (kind) {
    case ClipKind::Image:
      if (capture.image) h.update(capture.image->hash);
      break;
    case ClipKind::Files:
      for (const std::string& path : capture.files) {
        h.update(path);
        // The separator keeps path boundaries in the hash: "a", "b" feeds a\0b\0, while a single
        // "ab" feeds ab\0. Order matters too, so the same paths rearranged hash differently. The
        // explicit length is needed because a plain C string would end at the zero.
        h.update("\0", 1);
      }
      break;
    default:
      if (capture.text) h.update(*capture.text);
      break;
  }
  foundation::Sha256Digest digest = h.finish();
  // Keeps the first 16 bytes of the digest, giving 32 hex digits. Changing this length would stop
  // new captures from matching hashes already stored.
  return foundation::to_hex(digest.data(), 16);
}

SaveOutcome Store::save_capture(const Capture& capture) {
  bool blank = !capture.text || utf8::is_blank(*capture.text);
  // Blank text alone is rejected, but it is accepted alongside an image or files.
  if (blank && !capture.image && capture.files.empty()) return SaveOutcome::empty();

  ClipKind kind = classify::classify(capture);
  std::string hash = capture_hash(kind, capture);
  std::int64_t now = model::now_ms();

  if (std::optional<std::int64_t> id = find_hash(*db_, hash)) {
    // Only the use time and the source move; the stored content stays as first captured.
    auto st = db_->cached(
        "UPDATE items SET used_at = ?2, source_app = COALESCE(?3, source_app) WHERE id = ?1");
    // When ?3 is NULL, COALESCE keeps the source app already stored.
    st->bind_int(1, *id).bind_int(2, now).bind_text(3, capture.source_app);
    st->run();
    return SaveOutcome::existing(*id);
  }

  std::string preview = classify::capture_preview(capture, kind);
  std::optional<std::string> files;
  if (!capture.files.empty()) files = files_json(capture.files);
  std::int64_t char_count =
      capture.text ? static_cast<std::int64_t>(utf8::count(*capture.text)) : 0;

  // ?2 fills both created_at and used_at, so 15 parameters serve 16 columns, and from preview on
  // each parameter number is one below its column's position.
  auto st = db_->cached(
      "INSERT INTO items (kind, created_at, used_at, preview, text, html, files, image_path, "
      "thumb_path, width, height, bytes, image_hash, source_app, char_count, hash) "
      "VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
  st->bind_text(1, clip_kind_name(kind)).bind_int(2, now).bind_text(3, preview);
  // Only truly empty text becomes NULL; whitespace accompanying an image or files is kept, whereas
  // HTML below is dropped when merely blank.
  if (capture.text && !capture.text->empty()) {
    st->bind_text_view(4, *capture.text);
  } else {
    st->bind_null(4);
  }
  if (capture.html && !utf8::is_blank(*capture.html)) {
    st->bind_text_view(5, *capture.html);
  } else {
    st->bind_null(5);
  }
  st->bind_text(6, files);
  if (const auto& image = capture.image) {
    st->bind_text(7, std::string_view(image->path))
        .bind_text(8, std::string_view(image->thumb))
        .bind_int(9, image->width)
        .bind_int(10, image->height)
        .bind_int(11, static_cast<std::int64_t>(image->bytes))
        .bind_text(12, std::string_view(image->hash));
  } else {
    // Parameters 7 to 12 are the six image columns, matching the binds in the branch above.
    for (int i = 7; i <= 12; ++i) st->bind_null(i);
  }
  st->bind_text(13, capture.source_app).bind_int(14, char_count).bind_text(15, hash);
  st->run();
  // Must be read before any other insert on this connection, which would replace the value.
  return SaveOutcome::inserted(db_->last_insert_rowid());
}

// Text that is already stored yields the existing entry's id, with its use time refreshed, so the
// returned id is not necessarily new.
std::int64_t Store::add_text(std::string_view text, std::string_view source_app) {
  Capture capture;
  capture.text = std::string(text);
  capture.source_app = std::string(source_app);
  SaveOutcome outcome = save_capture(capture);
  if (outcome.kind == SaveOutcome::Kind::Empty) throw StoreError::invalid("empty text");
  return outcome.id;
}

void Store::update_text(std::int64_t id, std::string_view text) {
  ClipItem item = get(id);
  if (item.kind == ClipKind::Image || item.kind == ClipKind::Files) {
    throw StoreError::invalid("only text entries can be edited");
  }
  Capture capture;
  capture.text = std::string(text);
  // The kind is worked out afresh from the new text, so an edit can change it, and the hash must
  // follow since it includes the kind.
  ClipKind kind = classify::classify(capture);
  std::string hash = capture_hash(kind, capture);
  {
    // Excluding the entry's own id lets an unchanged text be saved again without clashing with
    // itself.
    auto st = db_->cached("SELECT id FROM items WHERE hash = ?1 AND id != ?2");
    st->bind_text(1, hash).bind_int(2, id);
    if (st->step()) {
      // A signed 64-bit number takes at most 20 characters, so 24 suffice; to_chars adds no
      // terminator, hence the end pointer.
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, st->column_int(0));
      throw StoreError::invalid("identical entry already exists (#" + std::string(buf, r.ptr) +
                                ")");
    }
  }
  // Noted before the change, so a crash in between costs at most a needless index rewrite.
  scrub::mark(*db_);
  std::string preview = classify::preview_of(text, classify::kPreviewChars);
  auto char_count = static_cast<std::int64_t>(utf8::count(text));
  // The old HTML is cleared because it would no longer match the edited text; creation time, use
  // time and source app stay as they were.
  auto st = db_->cached(
      "UPDATE items SET text = ?2, html = NULL, kind = ?3, preview = ?4, char_count = ?5, "
      "hash = ?6 WHERE id = ?1");
  st->bind_int(1, id)
      .bind_text(2, text)
      .bind_text(3, clip_kind_name(kind))
      .bind_text(4, preview)
      .bind_int(5, char_count)
      .bind_text(6, hash);
  st->run();
  // Catches a row that vanished after get() found it.
  if (db_->changes() == 0) throw StoreError::not_found();
}

ClipItem Store::get(std::int64_t id) const {
  ClipItem item;
  {
    static const std::string sql =
        "SELECT " + std::string(ITEM_COLUMNS) + " FROM items WHERE id = ?1";
    auto st = db_->cached(sql);
    st->bind_int(1, id);
    if (!st->step()) throw StoreError::not_found();
    item = item_from_row(*st);
  }
  // Collection membership is fetched by a separate call, after the block above has released its
  // row statement.
  item.collections = collection_ids(id);
  return item;
}

// An unknown id changes no row and raises no error, unlike get() and update_text().
void Store::touch(std::int64_t id) {
  auto st = db_->cached("UPDATE items SET used_at = ?2 WHERE id = ?1");
  st->bind_int(1, id).bind_int(2, model::now_ms());
  st->run();
}

}  // namespace clipboard_core
