#pragma once
// File-system and shell helpers. Failures are results; nothing is shown.
#include <cstddef>
#include <string>

// True when the folder exists afterwards; safe when several threads create
// overlapping trees at once.
bool CreateDirectoryTree(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool FileAccessible(const std::wstring& path);
enum class FileRead { Read, Unreadable, TooLarge };
// The file's bytes exactly, zero bytes included; a file of more than
// maxBytes is not read. bytes is empty unless the result is Read.
FileRead ReadFileUpTo(const std::wstring& path, size_t maxBytes, std::string& bytes);
// The file's bytes up to its first zero byte; empty when it cannot be read.
std::string ReadWholeFile(const std::wstring& path);
// Where a file is written until it is whole and checked: beside its final
// path, so the move into place stays on one volume, under a name of its own.
std::wstring PartPathOf(const std::wstring& finalPath);
// Moves a whole, checked file to its final path, replacing what is there,
// and returns only once the move is on the disk, so a crash or a power cut
// leaves the old file or the new one. On failure the moved file is deleted
// and GetLastError tells why.
bool MoveIntoPlace(const std::wstring& from, const std::wstring& to);
// Deletes a file or folder tree silently (not to the recycle bin); the
// shell's result, 0 on success.
int DeleteTree(const std::wstring& path);
// Needs COM initialised on the calling thread.
bool ShortcutTarget(const std::wstring& lnkPath, std::wstring& out);
