/*
 * Checks how the machine identity is built: an MD5 digest of a text that joins five machine facts
 * with full stops, where the address fact comes from the adapter with the lowest interface index
 * and a six-byte address. The helpers at the top build inputs that the library functions can be
 * fed directly. ChooseAmong builds a fake adapter list for AddressOfLowestIndexAdapter.
 * SplitAtFullStops takes MachineIdInput apart again. The concurrency test must stay first, so that
 * its threads make the first MachineId calls in the process.
 */
#include "support/MachineIdentity.h"

#include "support/Md5.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// An empty text counts as upper hex, since the loop finds nothing to reject.
bool IsUpperHex(const std::string& text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

std::vector<std::string> SplitAtFullStops(const std::string& text) {
  // Starts with one empty part, so n full stops give n + 1 parts: "a..b" gives {"a", "", "b"}.
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '.') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

struct Adapter {
  ULONG index;
  ULONG addressLength;
  BYTE firstByte;
};

// Builds a linked adapter list like the system's, in the given order.
std::string ChooseAmong(const std::vector<Adapter>& adapters) {
  // The vector is sized once before any Next pointer is taken, so the pointers into it stay valid
  // through the call.
  std::vector<IP_ADAPTER_ADDRESSES> nodes(adapters.size());
  for (size_t i = 0; i < adapters.size(); ++i) {
    nodes[i] = IP_ADAPTER_ADDRESSES{};
    nodes[i].IfIndex = adapters[i].index;
    nodes[i].PhysicalAddressLength = adapters[i].addressLength;
    // Only the first byte differs between adapters; the expected texts show that just the first
    // six of these eight bytes are formatted.
    const BYTE address[8] = {adapters[i].firstByte, 0x0B, 0xC0, 0x00, 0xEE, 0x05, 0x77, 0x88};
    std::copy(address, address + 8, nodes[i].PhysicalAddress);
    nodes[i].Next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
  }
  // An empty list is passed as a null head, which the no-adapters case expects to give empty text.
  return AddressOfLowestIndexAdapter(nodes.empty() ? nullptr : &nodes[0]);
}

}  // namespace

// First in this file, so these really are the first callers in the process.
TEST(MachineIdentity, ConcurrentFirstCallersGetTheOneIdentity) {
  // Every thread spins on go until all are started, so their first MachineId calls overlap as
  // closely as the test can make them.
  const int kThreads = 12;
  std::atomic<bool> go{false};
  std::vector<std::string> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      results[i] = MachineId();
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();

  // From Windows 8 on, the expected address fact is the fixed all-FF text and not the real primary
  // address.
  std::string address = IsWindows8OrLater() ? "FF-FF-FF-FF-FF-FF" : PrimaryMacAddress();
  const std::string expected = CMd5A().Md5String(MachineIdInput(address));
  ASSERT_EQ(expected.size(), 32u);
  for (const std::string& result : results) EXPECT_EQ(result, expected);
  // A call after the threads have finished must still give the same digest.
  EXPECT_EQ(MachineId(), expected);
}

TEST(MachineIdentity, InputJoinsTheFiveFactsInOrder) {
  wchar_t name[512] = {};
  // The length is in-out: it goes in as the buffer's capacity and comes back as the name's length.
  DWORD nameLength = 512;
  ASSERT_TRUE(GetComputerNameW(name, &nameLength));
  SYSTEM_INFO system = {};
  GetSystemInfo(&system);
  MEMORYSTATUSEX memory = {};
  memory.dwLength = sizeof(memory);
  ASSERT_TRUE(GlobalMemoryStatusEx(&memory));

  std::vector<std::string> parts = SplitAtFullStops(MachineIdInput("AA-BB-CC-DD-EE-FF"));
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[0], WideToUtf8(name));
  EXPECT_EQ(parts[1], "AA-BB-CC-DD-EE-FF");
  EXPECT_EQ(parts[2], std::to_string(system.dwNumberOfProcessors));
  EXPECT_EQ(parts[3], std::to_string(memory.ullTotalPhys));
  EXPECT_EQ(parts[4], CpuSignature());

  // No adapter: the address part is empty, two full stops in a row.
  std::string withoutAddress = MachineIdInput("");
  // Only the address part is missing; the other four parts keep their order and separators.
  EXPECT_EQ(withoutAddress, parts[0] + ".." + parts[2] + "." + parts[3] + "." + parts[4]);
}

TEST(MachineIdentity, AdapterWithTheLowestIndexAndASixByteAddressWins) {
  struct Case {
    const char* what;
    std::vector<Adapter> adapters;
    const char* expected;
  };
  const Case cases[] = {
      {"no adapters", {}, ""},
      {"no 6-byte address", {{1, 0, 0x11}, {2, 8, 0x22}}, ""},
      {"lowest index, not first", {{12, 6, 0x11}, {3, 6, 0x22}, {7, 6, 0x33}}, "22-0B-C0-00-EE-05"},
      {"equal indexes: the earlier", {{5, 6, 0x11}, {5, 6, 0x22}}, "11-0B-C0-00-EE-05"},
      {"lower index with a long address is skipped", {{1, 8, 0x11}, {9, 6, 0x22}}, "22-0B-C0-00-EE-05"},
      {"indexes compared unsigned", {{0x80000000u, 6, 0x11}, {2, 6, 0x22}}, "22-0B-C0-00-EE-05"},
      {"the highest index still counts", {{0xFFFFFFFFu, 6, 0x0A}}, "0A-0B-C0-00-EE-05"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseAmong(c.adapters), c.expected) << c.what;
}

TEST(MachineIdentity, PrimaryMacAddressShape) {
  std::string address = PrimaryMacAddress();
  if (address.empty()) GTEST_SKIP() << "this machine has no adapter with a 6-byte address";
  // Six two-digit pairs and five dashes make 17 characters; the dashes are where i % 3 == 2, at 2,
  // 5, 8, 11 and 14.
  ASSERT_EQ(address.size(), 17u);
  for (size_t i = 0; i < address.size(); ++i) {
    if (i % 3 == 2) {
      EXPECT_EQ(address[i], '-') << address;
    } else {
      EXPECT_TRUE(IsUpperHex(address.substr(i, 1))) << address;
    }
  }
  EXPECT_EQ(PrimaryMacAddress(), address);
}

TEST(MachineIdentity, CpuSignatureIsFeatureFlagsThenVersion) {
  std::string signature = CpuSignature();
  ASSERT_EQ(signature.size(), 16u);
  ASSERT_TRUE(IsUpperHex(signature)) << signature;
  // The first eight hex digits are read as the feature word and the last eight as the version
  // word.
  unsigned long features = std::stoul(signature.substr(0, 8), nullptr, 16);
  unsigned long version = std::stoul(signature.substr(8), nullptr, 16);
  // Every processor this program runs on has an FPU and SSE2; the version
  // word has a non-zero family and its top four bits reserved as zero.
  EXPECT_TRUE(features & 1u) << signature;
  EXPECT_TRUE(features & (1u << 26)) << signature;
  EXPECT_NE((version >> 8) & 0xF, 0u) << signature;
  EXPECT_EQ(version >> 28, 0u) << signature;
}

TEST(MachineIdentity, OsVersionMatchesTheKernelsOwnReport) {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  // The kernel's own report from ntdll is the reference against which OsVersionNumbers is checked
  // field by field.
  auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  ASSERT_NE(rtlGetVersion, nullptr);
  OSVERSIONINFOEXW kernel = {};
  kernel.dwOSVersionInfoSize = sizeof(kernel);
  // Zero is the success status of RtlGetVersion.
  ASSERT_EQ(rtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&kernel)), 0);

  int major = -1, minor = -1;
  DWORD build = OsVersionNumbers(major, minor);
  EXPECT_EQ(major, static_cast<int>(kernel.dwMajorVersion));
  EXPECT_EQ(minor, static_cast<int>(kernel.dwMinorVersion));
  EXPECT_EQ(build, kernel.dwBuildNumber);
  EXPECT_EQ(IsWindows8OrLater(), IsVersionWindows8OrLater(major, minor));
}

TEST(MachineIdentity, Windows8IsVersion6Point2) {
  struct Case {
    int major;
    int minor;
    bool expected;
  };
  const Case cases[] = {
      {5, 1, false}, {6, 0, false}, {6, 1, false}, {6, 2, true}, {6, 3, true}, {10, 0, true}, {-1, -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsVersionWindows8OrLater(c.major, c.minor), c.expected) << c.major << "." << c.minor;
  }
}
