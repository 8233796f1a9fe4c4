// The owner template with handles that only count their closes: each valid
// handle is closed exactly once, and no invalid value ever is.
#include "ui/ScopedOwner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Every handle passed to Close, in call order; the traits are static, so this shared vector is the
// only record, and it is cleared before each test and each case.
std::vector<int> g_closed;

// Like kernel handles: the empty value and one more are both invalid.
struct CountingTraits {
  using Handle = int;
  static Handle Invalid() { return 0; }
  // Both 0 and -1 count as empty, although Invalid() yields only 0, so an owner built from -1 must
  // neither report Valid nor close it.
  static bool Valid(Handle handle) { return handle != 0 && handle != -1; }
  static void Close(Handle handle) { g_closed.push_back(handle); }
};

using Owner = ui::CScopedOwner<CountingTraits>;

// A case's owners live inside run, so they are all destroyed before closed is compared with
// g_closed.
struct LifeCase {
  std::string name;
  std::function<void()> run;
  std::vector<int> closed;  // in order, once the case's owners are gone
};

class ScopedOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_closed.clear(); }
};

TEST_F(ScopedOwnerTest, ClosesEachValidHandleOnceAndNoInvalidOne) {
  const std::vector<LifeCase> cases = {
      {"destruction", [] { Owner owner(7); }, {7}},
      {"empty", [] { Owner owner; }, {}},
      {"invalid value", [] { Owner owner(-1); }, {}},
      {"reset to another",
       [] {
         Owner owner(7);
         owner.Reset(8);
         // Reset closes the old handle at once, not when the owner dies.
         EXPECT_EQ(g_closed, std::vector<int>{7});
       },
       {7, 8}},
      {"reset to empty",
       [] {
         Owner owner(7);
         owner.Reset();
         owner.Reset();
         EXPECT_FALSE(owner.Valid());
       },
       {7}},
      {"reset from invalid", [] { Owner(-1).Reset(8); }, {8}},
      {"move construction",
       [] {
         Owner from(7);
         Owner to(std::move(from));
         EXPECT_FALSE(from.Valid());
         EXPECT_EQ(to.Get(), 7);
       },
       {7}},
      {"move assignment",
       [] {
         Owner from(7);
         Owner to(8);
         to = std::move(from);
         // Move assignment closes the target's old handle 8 immediately; 7 is closed later, only
         // by to, since from is left empty.
         EXPECT_EQ(g_closed, std::vector<int>{8});
         EXPECT_EQ(to.Get(), 7);
       },
       {8, 7}},
      {"move assignment to itself",
       [] {
         Owner owner(7);
         Owner& same = owner;
         // A self-move must keep the handle, otherwise 7 would be closed early or twice.
         owner = std::move(same);
         EXPECT_EQ(owner.Get(), 7);
       },
       {7}},
      {"release",
       [] {
         Owner owner(7);
         // Release hands the handle back without closing it, so this case expects no closes at
         // all.
         EXPECT_EQ(owner.Release(), 7);
         EXPECT_FALSE(owner.Valid());
       },
       {}},
      {"receive",
       [] {
         Owner owner(7);
         *owner.Receive() = 8;
         // Receive closes the current handle before handing out the slot, so a value written
         // through the pointer (8) replaces 7 without leaking it.
         EXPECT_EQ(g_closed, std::vector<int>{7});
         EXPECT_EQ(owner.Get(), 8);
       },
       {7, 8}},
      {"receive nothing back",
       [] {
         Owner owner;
         *owner.Receive() = -1;
       },
       {}},
  };
  // Cases run in order, so earlier cases' closes are cleared before each one.
  for (const LifeCase& lifeCase : cases) {
    SCOPED_TRACE(lifeCase.name);
    g_closed.clear();
    lifeCase.run();
    EXPECT_EQ(g_closed, lifeCase.closed);
  }
}

TEST_F(ScopedOwnerTest, ValidFollowsTheTraits) {
  const std::vector<std::pair<int, bool>> cases = {{0, false}, {-1, false}, {1, true}, {42, true}};
  for (const auto& [handle, valid] : cases) {
    Owner owner(handle);
    EXPECT_EQ(owner.Valid(), valid) << handle;
    EXPECT_EQ(owner.Get(), handle);
    // Releasing each owner keeps its handle from being closed, so the final check shows that
    // construction, Valid and Get close nothing, whether the value is 0, -1 or valid.
    owner.Release();
  }
  EXPECT_TRUE(g_closed.empty());
}

static_assert(!std::is_copy_constructible_v<Owner> && !std::is_copy_assignable_v<Owner>);
static_assert(std::is_nothrow_move_constructible_v<Owner> && std::is_nothrow_move_assignable_v<Owner>);

}  // namespace
