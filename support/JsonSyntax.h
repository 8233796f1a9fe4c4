#pragma once
// The syntax check every JSON text from outside passes before it is read:
// exactly one value as RFC 8259 writes it, and nothing the program could
// not read safely.
#include <string>

// True when text (after one optional UTF-8 byte order mark) is a single
// JSON value with nothing but white space around it: no comments, no
// trailing commas, no single quotes, no bare words, texts of valid UTF-8
// without raw control characters, \u escapes that name Unicode scalar
// values (surrogates only in pairs), numbers in the strict grammar that fit
// a double and kMaxJsonNumberLength, at most kMaxJsonValues values, and
// arrays and objects nested at most maxDepth deep. Never
// throws, and does not recurse: any depth is safe to refuse.
bool IsStrictJson(const std::string& text, int maxDepth) noexcept;
