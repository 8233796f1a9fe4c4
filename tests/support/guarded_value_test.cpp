/*
 * Checks CGuardedValue as a value shared between threads: Get starts from a default value and then
 * returns whatever the last Set stored, and readers running while another thread keeps writing
 * only ever receive one of the stored values whole.
 */
#include "support/GuardedValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(GuardedValueTest, GetGivesTheLastValueSet) {
  CGuardedValue<std::wstring> value;
  EXPECT_EQ(value.Get(), L"");
  // An empty string and a repeated write are included, so neither is treated as special.
  const std::vector<std::wstring> writes = {L"C:\\Games\\MirM\\", L"", L"D:\\W\\MirM\\", L"D:\\W\\MirM\\"};
  for (const std::wstring& written : writes) {
    value.Set(written);
    EXPECT_EQ(value.Get(), written);
  }
}

// Two long values written in turn on one thread while others read: every
// read is one of them whole.
TEST(GuardedValueTest, ReadersNeverSeeAHalfWrittenValue) {
  const std::string first(4096, 'a');
  const std::string second(8192, 'b');
  CGuardedValue<std::string> value;
  value.Set(first);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i) {
    readers.emplace_back([&] {
      while (!done) {
        const std::string read = value.Get();
        if (read != first && read != second) ++torn;
      }
    });
  }
  // Twenty thousand alternating writes of a 4096-byte and an 8192-byte string; a torn copy would
  // mix lengths or letters. The readers stop only after done is set following the last write.
  for (int i = 0; i < 20000; ++i) value.Set(i % 2 ? first : second);
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
