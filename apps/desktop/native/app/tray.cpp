/*
 * Builds the tray's menu and tooltip texts and carries out its entries. The ids placed in
 * tray_menu come back through on_menu, so the two must agree. Language and disk state are read
 * from the shared AppState on each update, so a change there shows only after the next update().
 */
#include "app/tray.hpp"

#include <utility>

namespace vorlix {

std::vector<shell::TrayEntry> tray_menu(bool paused, bool german) {
  if (german) {
    return {{"open", "VORLIX öffnen"},
            {"pause", paused ? "Ablage-Verlauf fortsetzen" : "Ablage-Verlauf pausieren"},
            {"", ""},
            {"settings", "Einstellungen…"},
            {"quit", "VORLIX beenden"}};
  }
  return {{"open", "Open VORLIX"},
          {"pause", paused ? "Resume Clipboard History" : "Pause Clipboard History"},
          {"", ""},
          {"settings", "Settings…"},
          {"quit", "Quit VORLIX"}};
}

std::string tray_title(bool paused, bool german, bool storage_full) {
  // Pause outranks a full disk: with both true the title says paused.
  if (!paused && storage_full) {
    return german ? "VORLIX – Datenträger voll, Kopien nicht gespeichert"
                  : "VORLIX – disk full, copies not saved";
  }
  if (!paused) return "VORLIX";
  return german ? "VORLIX – pausiert" : "VORLIX – paused";
}

Tray::Tray(shell::Shell& shell, Palette& palette) : shell_(shell), palette_(palette) {}

void Tray::set_state(std::shared_ptr<AppState> state) {
  state_ = std::move(state);
}

void Tray::update(bool paused) {
  // Before set_state the null pointer gives English here and no disk warning below.
  const bool german = state_ && state_->settings().german();
  shell_.set_tray_menu(tray_menu(paused, german));
  shell_.set_tray_tooltip(tray_title(paused, german, state_ && state_->storage_full.load()));
}

void Tray::on_menu(std::string_view id) {
  if (id == "open") {
    palette_.show_window();
  } else if (id == "pause") {
    if (!state_) return;
    const bool paused = !state_->paused.load();
    state_->paused.store(paused);
    update(paused);
    shell_.emit("monitor-changed", paused ? "true" : "false");
  } else if (id == "settings") {
    palette_.show_window();
    // The payload is JSON text, so the string carries its own quotes.
    shell_.emit("navigate", "\"settings\"");
  } else if (id == "quit") {
    shell_.exit(0);
  }
}

}  // namespace vorlix
