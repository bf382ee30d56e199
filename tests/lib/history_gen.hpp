// Realistic clipboard histories for the benchmarks and the browser-test harness: what a person
// copies over months.
//
// Texts of 20 to 1500 characters made of words, sentences, links, code and a few non-ASCII
// words; about a fifth come with HTML, one in a thousand is a 50 KB text, and some captures are
// file lists or images. The same seed gives the same history. Every capture is distinct, so
// saving n captures gives n entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "clipboard_core/model.hpp"
#include "clipboard_core/store.hpp"

namespace vorlix_bench {

class HistoryGen {
 public:
  explicit HistoryGen(std::uint64_t seed = 42);

  // The next capture of the stream.
  clipboard_core::Capture next();

 private:
  std::string text(std::size_t chars);
  std::string html_for(const std::string& text);
  std::string hex(std::size_t digits);

  std::mt19937_64 rng_;
  std::uint64_t serial_ = 0;
};

// Saves the next `count` captures of `gen` in one transaction. The entries' times are spread
// evenly over the `days` before the current time, oldest first, so ordering and retention see a
// real history; the clock is the system's again afterwards. Captures taken from `gen` later are
// new to the store.
void populate(clipboard_core::Store& store, HistoryGen& gen, std::size_t count, int days = 90);

// A fresh folder under the temporary directory, removed with everything in it at destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace vorlix_bench
