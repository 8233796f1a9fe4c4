// The program's log for the readers' native build: the lines are dropped, as
// the log drops them before it is given a file. Its own file writing is
// Windows-only and is tested under Wine.
#include "support/LogFile.h"

CWriteLogFile g_logFile;

CWriteLogFile::CWriteLogFile() = default;

CWriteLogFile::~CWriteLogFile() = default;

void CWriteLogFile::SetLogFile(const std::wstring&, int) {}

void CWriteLogFile::WriteLog(const wchar_t*, int, const wchar_t*, ...) {}

void CWriteLogFile::WriteLogText(const wchar_t*, int, const std::wstring&) {}

void CWriteLogFile::WriteLogUtf8(const wchar_t*, int, const std::string&) {}

unsigned long CWriteLogFile::LogFileSize(const std::wstring&) { return 0; }
