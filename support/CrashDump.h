#pragma once
// What still escapes every worker's and window's own handling is reported:
// the first unhandled fault of a run writes a minidump, logs a line naming
// it, and the process ends.
#include <string>

// From now on an unhandled fault writes the dump to dumpPath (at most once
// per run) and ends the process.
void ReportUnhandledFaultsTo(const std::wstring& dumpPath);
