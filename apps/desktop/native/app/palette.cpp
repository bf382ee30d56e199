#include "app/palette.hpp"

#include <utility>

namespace vorlix {

shell::Appearance appearance_for_theme(std::string_view theme) {
  if (theme == "light") return shell::Appearance::Light;
  if (theme == "dark") return shell::Appearance::Dark;
  return shell::Appearance::System;
}

Palette::Palette(shell::Shell& shell, platform_integration::Apps& apps)
    : shell_(shell), apps_(apps) {}

void Palette::set_state(std::shared_ptr<AppState> state) {
  state_ = std::move(state);
}

void Palette::set_island_opener(std::function<void()> open) {
  open_island_ = std::move(open);
}

bool Palette::ui_in_island() const {
  return state_ && open_island_ && shell_.has_window(shell::kIsland) && state_->settings().island;
}

void Palette::show_window() {
  if (shell_.is_main_thread()) {
    show_on_main_thread();
  } else {
    shell_.post([this] { show_on_main_thread(); });
  }
}

void Palette::show_on_main_thread() {
  if (!shell_.has_window(shell::kMain)) return;
  if (state_) {
    try {
      const std::optional<platform_integration::FrontApp> front = apps_.front();
      if (front && !is_own_app(*front)) state_->set_previous_app(to_app_record(*front));
    } catch (const std::exception&) {
      // No front application known: the previous one stays.
    }
  }
  if (shell_.has_window(shell::kPeek)) shell_.hide_window(shell::kPeek);
  if (ui_in_island()) {
    shell_.hide_window(shell::kMain);
    if (open_island_) open_island_();
    return;
  }
  shell_.show_window(shell::kMain);
  shell_.unminimize_window(shell::kMain);
  shell_.focus_window(shell::kMain);
  shell_.emit("palette-shown");
}

void Palette::open_picker() {
  if (!shell_.is_main_thread()) {
    shell_.post([this] { open_picker(); });
    return;
  }
  show_on_main_thread();
  shell_.emit("picker-opened");
}

void Palette::apply_theme(std::string_view theme) {
  const shell::Appearance appearance = appearance_for_theme(theme);
  if (!shell_.is_main_thread()) {
    shell_.post([this, appearance] { apply_appearance(appearance); });
  } else {
    apply_appearance(appearance);
  }
}

void Palette::apply_appearance(shell::Appearance appearance) {
  for (std::string_view label : {shell::kMain, shell::kPeek, shell::kIsland}) {
    if (shell_.has_window(label)) shell_.set_appearance(label, appearance);
  }
}

}  // namespace vorlix
