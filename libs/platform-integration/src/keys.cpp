/*
 * Turns a key chord into readable text, with the modifiers in a fixed order and the key last, so
 * equal chords give equal text.
 */
#include "platform_integration/keys.hpp"

#include <charconv>

namespace platform_integration {
namespace {

std::string key_name(Key key) {
  switch (key) {
    case Key::Left:
      return "Left";
    case Key::Right:
      return "Right";
    case Key::Escape:
      return "Escape";
    case Key::Return:
      return "Return";
    default:
      break;
  }
  auto sym = static_cast<std::uint32_t>(key);
  // Letters are shown in upper case: 0x61 gives "A". Values outside printable ASCII fall through
  // to hexadecimal, so 0xffbe gives "0xffbe".
  if (sym == 0x20) return "Space";
  if (sym >= 'a' && sym <= 'z') return std::string(1, static_cast<char>(sym - 'a' + 'A'));
  if (sym > 0x20 && sym < 0x7f) return std::string(1, static_cast<char>(sym));
  // Eight characters hold the largest 32-bit value in hexadecimal, and no terminating zero is
  // written.
  char digits[8];
  auto end = std::to_chars(digits, digits + sizeof digits, sym, 16).ptr;
  return "0x" + std::string(digits, end);
}

}  // namespace

std::string describe(const KeyChord& chord) {
  std::string out;
  const Modifiers& m = chord.modifiers;
  if (m.control) out += "Control+";
  if (m.shift) out += "Shift+";
  if (m.alt) out += "Alt+";
  if (m.super) out += "Super+";
  return out + key_name(chord.key);
}

}  // namespace platform_integration
