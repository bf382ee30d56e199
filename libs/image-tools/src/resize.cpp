// Separable resampling. Each output row is the weighted sum of horizontally filtered input
// rows; those rows live in a small ring, so the memory beside input and output is a few rows
// per thread. Colours are premultiplied by alpha while they are filtered.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <numbers>
#include <thread>
#include <vector>

#include "image_tools/fit.hpp"

namespace image_tools {

namespace {

// The weights of one axis: output i reads `count[i]` inputs from `start[i]`, with the weights
// at weights[i × stride …].
struct Taps {
  // First input index read by each output position.
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> count;
  std::vector<float> weights;
  // Slots reserved per output, not all of them used. For the vertical axis it is also the number
  // of rows in Band's ring.
  std::uint32_t stride = 0;
};

// The limit at 0 is 1, returned directly because the formula would divide by zero there.
double lanczos3(double x) {
  x = std::fabs(x);
  if (x < 1e-12) return 1.0;
  if (x >= 3.0) return 0.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

double triangle(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

// Computes each output's weights around its centre in input coordinates. Halving 100 to 50 with
// Lanczos gives scale 2, support 6 and stride 14; output 0 has centre 1.0 and would read inputs -5
// to 6, cut to 0 to 6 at the edge.
Taps make_taps(std::uint32_t in, std::uint32_t out, Filter filter) {
  const double scale = static_cast<double>(in) / out;
  const double widen = std::max(scale, 1.0);  // shrinking widens the filter over the input
  const double support = (filter == Filter::Lanczos3 ? 3.0 : 1.0) * widen;
  Taps t;
  // Rounding both window ends outwards can add up to two inputs to 2 × support, so the spare slots
  // keep the weights within the stride.
  t.stride = static_cast<std::uint32_t>(std::ceil(support * 2.0)) + 2;
  t.start.resize(out);
  t.count.resize(out);
  t.weights.assign(std::size_t{out} * t.stride, 0.0f);
  std::vector<double> w(t.stride);
  for (std::uint32_t i = 0; i < out; ++i) {
    // Pixel centres lie at half positions; without the 0.5 the result would be shifted against the
    // input.
    const double center = (i + 0.5) * scale;
    auto lo = static_cast<std::int64_t>(std::floor(center - support));
    auto hi = static_cast<std::int64_t>(std::ceil(center + support));
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, in);
    // Drop the taps that weigh nothing at either end.
    double sum = 0.0;
    std::uint32_t n = 0;
    std::int64_t first = lo;
    for (std::int64_t j = lo; j < hi; ++j) {
      const double x = (static_cast<double>(j) + 0.5 - center) / widen;
      const double v = filter == Filter::Lanczos3 ? lanczos3(x) : triangle(x);
      if (n == 0 && v == 0.0) {
        first = j + 1;
        continue;
      }
      w[n++] = v;
      sum += v;
    }
    while (n > 0 && w[n - 1] == 0.0) --n;
    if (n == 0) {  // cannot happen for these filters; keep the nearest pixel
      first = std::clamp<std::int64_t>(static_cast<std::int64_t>(center), 0, in - 1);
      w[0] = sum = 1.0;
      n = 1;
    }
    t.start[i] = static_cast<std::uint32_t>(first);
    t.count[i] = n;
    for (std::uint32_t k = 0; k < n; ++k) {
      // Dividing by the sum makes the weights add up to 1, so flat areas keep their value, also at
      // the edges where the window was cut.
      t.weights[std::size_t{i} * t.stride + k] = static_cast<float>(w[k] / sum);
    }
  }
  return t;
}

// Rounds to nearest and clamps, since Lanczos has negative weights and can overshoot both ends.
// The negated test also sends NaN to 0.
inline std::uint8_t to_byte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(v + 0.5f);
}

// Computes a range of output rows for C channels. Each instance has its own ring and scratch rows
// and writes only the rows it is given, so several can share the input, the taps and the output
// without locks.
template <int C>
class Band {
 public:
  static constexpr bool kAlpha = C == 2 || C == 4;

  Band(ImageView in, Image& out, const Taps& tx, const Taps& ty)
      : in_(in),
        out_(out),
        tx_(tx),
        ty_(ty),
        row_(std::size_t{in.width} * C),
        ring_(std::size_t{ty.stride} * out.width * C),
        ring_row_(ty.stride, -1),
        acc_(std::size_t{out.width} * C) {}

  // Adds up the vertically weighted rows in acc_, then stores them. Neighbouring output rows read
  // mostly the same input rows, which the ring supplies without filtering them again.
  void run(std::uint32_t y0, std::uint32_t y1) {
    const std::size_t n = std::size_t{out_.width} * C;
    for (std::uint32_t y = y0; y < y1; ++y) {
      const std::uint32_t start = ty_.start[y];
      const std::uint32_t count = ty_.count[y];
      const float* w = &ty_.weights[std::size_t{y} * ty_.stride];
      std::fill(acc_.begin(), acc_.end(), 0.0f);
      for (std::uint32_t k = 0; k < count; ++k) {
        const float* r = filtered(start + k);
        const float wk = w[k];
        float* a = acc_.data();
        for (std::size_t i = 0; i < n; ++i) a[i] += wk * r[i];
      }
      store(out_.pixels.data() + out_.row_bytes() * y);
    }
  }

 private:
  // Input row `r` filtered horizontally, from the ring or computed into it.
  const float* filtered(std::uint32_t r) {
    // One output row reads at most stride consecutive input rows, so their slots differ and no row
    // still in use is overwritten.
    const std::uint32_t slot = r % ty_.stride;
    float* dst = ring_.data() + std::size_t{slot} * out_.width * C;
    if (ring_row_[slot] == static_cast<std::int64_t>(r)) return dst;
    ring_row_[slot] = r;
    const std::uint8_t* s = in_.row(r);
    float* f = row_.data();
    for (std::uint32_t x = 0; x < in_.width; ++x, s += C, f += C) {
      if constexpr (kAlpha) {
        // Without this, the hidden colour of transparent pixels would bleed into visible edges.
        // Alpha itself stays on the 0 to 255 scale.
        const float a = s[C - 1] * (1.0f / 255.0f);
        for (int c = 0; c < C - 1; ++c) f[c] = s[c] * a;
        f[C - 1] = s[C - 1];
      } else {
        for (int c = 0; c < C; ++c) f[c] = s[c];
      }
    }
    for (std::uint32_t x = 0; x < out_.width; ++x) {
      const float* p = row_.data() + std::size_t{tx_.start[x]} * C;
      const float* w = &tx_.weights[std::size_t{x} * tx_.stride];
      float acc[C] = {};
      for (std::uint32_t k = 0; k < tx_.count[x]; ++k, p += C) {
        for (int c = 0; c < C; ++c) acc[c] += w[k] * p[c];
      }
      for (int c = 0; c < C; ++c) dst[std::size_t{x} * C + c] = acc[c];
    }
    return dst;
  }

  void store(std::uint8_t* d) {
    const float* a = acc_.data();
    for (std::uint32_t x = 0; x < out_.width; ++x, a += C, d += C) {
      if constexpr (kAlpha) {
        const float alpha = a[C - 1];
        d[C - 1] = to_byte(alpha);
        // Undoes the premultiplying: colour 200 at alpha 128 was held as 100.4, and 100.4 × 255 /
        // 128 gives 200 again. With no alpha left the colour becomes 0 instead of a division by
        // zero.
        const float undo = alpha > 0.0f ? 255.0f / alpha : 0.0f;
        for (int c = 0; c < C - 1; ++c) d[c] = to_byte(a[c] * undo);
      } else {
        for (int c = 0; c < C; ++c) d[c] = to_byte(a[c]);
      }
    }
  }

  ImageView in_;
  Image& out_;
  const Taps& tx_;
  const Taps& ty_;
  // One input row as floats, before horizontal filtering.
  std::vector<float> row_;
  std::vector<float> ring_;
  // The input row held by each ring slot; -1 marks an empty one.
  std::vector<std::int64_t> ring_row_;
  std::vector<float> acc_;
};

template <int C>
void resample(ImageView in, Image& out, const Taps& tx, const Taps& ty) {
  // Work in multiply-adds; below a few million one thread is quicker than starting more.
  const std::uint64_t work =
      (std::uint64_t{in.height} * tx.stride + std::uint64_t{out.height} * ty.stride) * out.width *
      C;
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
  unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  if (work < 8'000'000) threads = 1;
  // No more threads than rows, so no band is empty.
  threads = std::min<unsigned>(threads, out.height);
  if (threads <= 1) {
    Band<C>(in, out, tx, ty).run(0, out.height);
    return;
  }
  std::vector<std::exception_ptr> failures(threads);
  std::vector<std::thread> pool;
  auto band = [&](unsigned b) {
    // Bands meet without gap or overlap: height 10 on 3 threads gives 0–3, 3–6 and 6–10. The
    // product is taken in 64 bits so it cannot overflow.
    const auto y0 = static_cast<std::uint32_t>(std::uint64_t{out.height} * b / threads);
    const auto y1 = static_cast<std::uint32_t>(std::uint64_t{out.height} * (b + 1) / threads);
    try {
      Band<C>(in, out, tx, ty).run(y0, y1);
    } catch (...) {
      // An exception leaving a thread would end the program, so it is kept and rethrown after
      // every thread has joined.
      failures[b] = std::current_exception();
    }
  };
  pool.reserve(threads - 1);
  for (unsigned b = 1; b < threads; ++b) pool.emplace_back(band, b);
  // The calling thread does the first band itself, so one thread fewer is started.
  band(0);
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& f : failures) {
    if (f) std::rethrow_exception(f);
  }
}

}  // namespace

// Sides of 0 are raised to 1, and an input without pixels returns the new image without any
// resampling.
Image resize(ImageView in, std::uint32_t width, std::uint32_t height, Filter filter) {
  width = std::max<std::uint32_t>(width, 1);
  height = std::max<std::uint32_t>(height, 1);
  Image out = make_image(width, height, in.channels);
  if (in.width == 0 || in.height == 0) return out;
  if (in.width == width && in.height == height) {
    // A single block copy, so it relies on the view's rows lying as closely packed as those of the
    // output.
    std::memcpy(out.pixels.data(), in.pixels, out.pixels.size());
    return out;
  }
  const Taps tx = make_taps(in.width, width, filter);
  const Taps ty = make_taps(in.height, height, filter);
  switch (in.channels) {
    case 1:
      resample<1>(in, out, tx, ty);
      break;
    case 2:
      resample<2>(in, out, tx, ty);
      break;
    case 3:
      resample<3>(in, out, tx, ty);
      break;
    default:
      resample<4>(in, out, tx, ty);
      break;
  }
  return out;
}

}  // namespace image_tools
