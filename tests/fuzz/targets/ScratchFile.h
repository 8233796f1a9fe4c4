#pragma once
// One file of this process in the temporary folder, for readers that take a
// path: each input is written to it before the reader opens it.
#include <string>

class CScratchFile {
 public:
  explicit CScratchFile(const char* name);
  ~CScratchFile();
  CScratchFile(const CScratchFile&) = delete;
  CScratchFile& operator=(const CScratchFile&) = delete;

  // Replaces the file's bytes; aborts when it cannot, as no check could run.
  void Write(const std::string& bytes);
  // The path as the readers take it: wide text of UTF-16 code units.
  const std::wstring& WidePath() const { return widePath_; }

 private:
  std::string path_;
  std::wstring widePath_;
};
