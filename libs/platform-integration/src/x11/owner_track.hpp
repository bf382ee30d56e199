// Who owns the clipboard, as the owner connection knows it, and whether the owner the server
// names now is one no notice told of. X servers give the window ids of a client that left to
// the next one, so an id alone does not tell owners apart: once the window of the owner known
// is destroyed, whoever holds that id later is another owner. Plain logic on window ids, tested
// without a display.
#pragma once

namespace platform_integration::x11 {

class OwnerTrack {
 public:
  // `self` is the owner connection's own window: owning through it is a publish, counted where
  // it is made.
  explicit OwnerTrack(unsigned long self) : self_(self) {}

  // The owner a notice named, or the one found when the connection was made (0: none).
  void known(unsigned long owner) { known_ = owner; }
  // `window` was destroyed: when it was the owner known, the clipboard has none now.
  void destroyed(unsigned long window) {
    if (window == known_) known_ = 0;
  }
  // The server names `now` as the owner: true when it is an owner of another program that no
  // notice told of (a change to count); it is the owner known from here on.
  bool named(unsigned long now) {
    if (now == known_) return false;
    known_ = now;
    return now != 0 && now != self_;
  }
  // The window whose destruction ends the owner known; 0 when there is none to watch.
  unsigned long watched() const { return known_ == self_ ? 0 : known_; }

 private:
  unsigned long self_;
  unsigned long known_ = 0;
};

}  // namespace platform_integration::x11
