#pragma once
// Lists folders for the drive scan on a thread of its own. A drive can take
// tens of seconds to answer (a network drive that is gone, an optical drive
// spinning up), and no stop request reaches a thread inside the system's
// listing call: so that thread is the lister's, and the worker only waits,
// for the listing or for its stop request, whichever comes first.
#include <memory>
#include <string>
#include <vector>

// The listing itself, on the calling thread: the names of the visible,
// non-system subfolders of folder, in the order the system gives them; none
// when it cannot be listed.
std::vector<std::wstring> VisibleSubfolders(const std::wstring& folder);

typedef std::vector<std::wstring> (*FolderListing)(const std::wstring& folder);

class CFolderLister {
 public:
  // listing is VisibleSubfolders in the program; a test gives a slow one.
  explicit CFolderLister(FolderListing listing = &VisibleSubfolders);
  // Lets the listing thread go; a listing still under way finishes on it.
  ~CFolderLister();
  CFolderLister(const CFolderLister&) = delete;
  CFolderLister& operator=(const CFolderLister&) = delete;

  // The listing of folder. False, with no names, when the worker was asked
  // to stop first.
  bool List(const std::wstring& folder, std::vector<std::wstring>& names);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};
