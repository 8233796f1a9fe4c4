#pragma once
// The payload of a successful sign-in reply: the user id the program keeps.
#include <string>

// True when the id can be kept and sent: not empty, and no control
// character or ";" (it travels as a header line, which CR, LF and ";" would
// cut or split).
bool IsUsableUserId(const std::string& userId);
// The decoded payload text of a sign-in reply: true, with userId set, only
// when it is strict JSON, an object, and its "user_id" (a text, or a number as its decimal text)
// is usable. Never throws.
bool ReadSignInUserId(const std::string& payload, std::string& userId) noexcept;
