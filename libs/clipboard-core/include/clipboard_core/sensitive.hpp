// Recognising copied text that looks like a secret, so the capture can leave it out of the
// history: a PEM private-key block, an access token with a known vendor prefix, or a short
// random-looking string (several character classes, frequent class changes, high entropy).
//
// It leans towards "no" for words, sentences, paths, links, tags and e-mail addresses: any text
// with white space inside (apart from a private-key block), fewer than 8 or more than 200
// characters, or more than 64 characters without a known prefix is never a secret.
#pragma once

#include <string_view>

namespace clipboard_core {

// Pure and thread-safe. Linear in the text; texts of more than 200 characters are rejected after
// looking at their first 201 characters (a private-key block is found by one search).
bool looks_like_secret(std::string_view text);

}  // namespace clipboard_core
