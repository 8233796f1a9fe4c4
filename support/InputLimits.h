#pragma once
// How much the program reads from outside, in one place. Each limit sits
// far above the largest real input and far below what could exhaust the
// stack, the memory or a worker's time; an input over a limit takes the
// failure path of the call that read it, and the log names the limit.
#include <cstddef>

// Nesting of arrays and objects in any JSON text. Real replies nest three
// levels at most; the reader recurses once per level, and 64 levels cost a
// few KiB of stack on any thread.
constexpr int kMaxJsonDepth = 64;

// Characters of one JSON number. Real numbers (codes, ids) have at most 20
// digits; converting a number takes time that grows with the square of its
// length, so one long number could hold a worker for minutes.
constexpr size_t kMaxJsonNumberLength = 64;

// Values (arrays, objects, texts, numbers, true, false, null) in one JSON
// text: each becomes a node of the parsed tree, about 100 bytes even when
// empty. A client of 200,000 files lists 600,000 values; a million keeps a
// dense text of empty values from taking more than about 100 MB.
constexpr size_t kMaxJsonValues = 1000 * 1000;

// An API reply body, after content decoding (so a compressed reply cannot
// expand past it). The largest real reply, the article list, is a few KiB;
// 128 KiB also holds kMaxReplyDataBlocks encrypted blocks with room to spare.
constexpr size_t kMaxApiReplyBytes = 128 * 1024;

// Encrypted blocks decoded from one reply's "data". Each costs a private-key
// operation of a few milliseconds, so 256 blocks (about 29 KiB of payload,
// several times the largest real one) keep a worker under a second.
constexpr size_t kMaxReplyDataBlocks = 256;

// The downloaded file list. A client of 200,000 files lists in about 15 MB;
// twice that leaves room. What it costs parsed is bounded by kMaxJsonValues.
constexpr size_t kMaxFileListBytes = 32 * 1024 * 1024;
