#include "ScratchFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "FuzzCheck.h"

CScratchFile::CScratchFile(const char* name) {
  // Memory first: a file truncated and rewritten for each input costs a
  // journal commit on a disk's file system, ten times the reader's time.
  const char* folder = std::getenv("TMPDIR");
  if (access("/dev/shm", W_OK) == 0) folder = "/dev/shm";
  path_ = std::string(folder && *folder ? folder : "/tmp") + "/orvane-fuzz-" + std::to_string(getpid()) + "-" + name;
  // The path is ASCII, so each byte is its own UTF-16 unit.
  widePath_.assign(path_.begin(), path_.end());
}

CScratchFile::~CScratchFile() { std::remove(path_.c_str()); }

void CScratchFile::Write(const std::string& bytes) {
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  FUZZ_CHECK(file != nullptr, "scratch file cannot be created");
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  FUZZ_CHECK(std::fclose(file) == 0 && whole, "scratch file cannot be written");
}
