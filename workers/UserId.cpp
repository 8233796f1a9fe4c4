/*
 * Holds one process-wide user id that GetUserId reads and SetUserId replaces.
 */
#include "workers/UserId.h"

#include "support/GuardedValue.h"

namespace {

CGuardedValue<std::string> g_userId;

}  // namespace

std::string GetUserId() { return g_userId.Get(); }

void SetUserId(const std::string& userId) { g_userId.Set(userId); }
