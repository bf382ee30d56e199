/*
 * Computes SHA-256 digests through OpenSSL, in steps with a hasher object or in one call, and
 * writes bytes as lowercase hex. A hasher takes any number of updates and then a single finish; a
 * flag beside the OpenSSL context makes a later update or finish fatal. The one-call functions run
 * that same sequence on a fresh hasher.
 */
#include "foundation/sha256.hpp"

#include <openssl/evp.h>

#include "foundation/error.hpp"

namespace foundation {

struct Sha256::Impl {
  EVP_MD_CTX* ctx = nullptr;
  bool finished = false;
  ~Impl() { EVP_MD_CTX_free(ctx); }
};

// OpenSSL fails here only on allocation failure or misuse, neither of which input can cause.
Sha256::Sha256() : impl_(std::make_unique<Impl>()) {
  impl_->ctx = EVP_MD_CTX_new();
  if (impl_->ctx == nullptr || EVP_DigestInit_ex(impl_->ctx, EVP_sha256(), nullptr) != 1) {
    fatal("SHA-256 initialisation failed");
  }
}

// Defaulted here, where Impl is complete, as unique_ptr needs to delete it.
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  update(bytes.data(), bytes.size());
}

void Sha256::update(const void* data, std::size_t size) {
  if (impl_->finished) fatal("SHA-256 updated after finish");
  // An empty view may carry a null pointer, which this keeps from OpenSSL.
  if (size == 0) return;
  if (EVP_DigestUpdate(impl_->ctx, data, size) != 1) fatal("SHA-256 update failed");
}

Sha256Digest Sha256::finish() {
  if (impl_->finished) fatal("SHA-256 finished twice");
  impl_->finished = true;
  Sha256Digest digest{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(impl_->ctx, digest.data(), &len) != 1 || len != digest.size()) {
    fatal("SHA-256 finish failed");
  }
  return digest;
}

Sha256Digest sha256(std::string_view bytes) {
  Sha256 h;
  h.update(bytes);
  return h.finish();
}

std::string to_hex(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(size * 2, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0x0f];
  }
  return out;
}

std::string sha256_hex(std::string_view bytes) {
  return to_hex(sha256(bytes));
}

}  // namespace foundation
