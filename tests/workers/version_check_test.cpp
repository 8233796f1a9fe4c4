/*
 * Tests ReadUpdateOffer on version-check replies. An offer exists only when "check_code" is a
 * string whose leading number is 5 or more in these cases. The file address and signature are
 * filled in only when there is an offer.
 */
#include "workers/VersionCheck.h"

#include <gtest/gtest.h>

TEST(VersionCheck, ComparesTheCheckCodeAsANumber) {
  struct Case {
    const char* data;
    bool offered;
  };
  const Case cases[] = {
      {R"({"check_code":"4"})", false},
      {R"({"check_code":"5"})", true},
      {R"({"check_code":"10"})", true},
      {R"({"check_code":"3"})", false},
      {R"({"check_code":""})", false},
      {R"({"check_code":"abc"})", false},
      {R"({"check_code":"12abc"})", true},
      {R"({"check_code":"-7"})", false},
      {R"({"check_code":"99999999999999999999"})", true},
      {R"({"check_code":5})", false},
      {R"({"check_code":["5"]})", false},
      {R"({"file_url":"x"})", false},
      {R"(["5"])", false},
      {"not json", false},
      {"", false},
  };
  // A number, an array, a missing member or a non-object gives no offer. "12abc" still offers, so
  // only the leading digits are read.
  for (const Case& c : cases) EXPECT_EQ(ReadUpdateOffer(c.data).offered, c.offered) << c.data;
}

// The file's address and signature come with an offer only, read as the
// JSON layer reads a member as text.
TEST(VersionCheck, ReadsTheFileOfAnOfferOnly) {
  struct Case {
    const char* data;
    const char* fileUrl;
    const char* fileSignature;
  } const cases[] = {
      {R"({"check_code":"5","file_url":"http://h/new.exe","file_sig":"c2ln"})", "http://h/new.exe", "c2ln"},
      {R"({"check_code":"5"})", "", ""},
      {R"({"check_code":"5","file_url":["http://h/new.exe"],"file_sig":{}})", "", ""},
      {R"({"check_code":"5","file_url":7})", "7", ""},
      {R"({"check_code":"4","file_url":"http://h/new.exe","file_sig":"c2ln"})", "", ""},
  };
  for (const Case& c : cases) {
    // A number member comes back as its text, so 7 becomes "7". Arrays and objects come back
    // empty.
    const UpdateOffer offer = ReadUpdateOffer(c.data);
    EXPECT_EQ(offer.fileUrl, c.fileUrl) << c.data;
    EXPECT_EQ(offer.fileSignature, c.fileSignature) << c.data;
  }
}
