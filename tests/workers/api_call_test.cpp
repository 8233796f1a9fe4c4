// ApiCall and the envelope reading against the running demo deployment over
// HTTPS: the service checks every signature, and its records show what the
// program sent, in order, with arrival times.
#include "workers/ApiCall.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "support/CurlTransfer.h"
#include "support/Delays.h"
#include "support/MachineIdentity.h"
#include "support/Text.h"
#include "tests/common/DemoService.h"
#include "tests/common/TestLog.h"
#include "tests/workers/WorkerCallTest.h"
#include "workers/DeploymentTrust.h"
#include "workers/ReplyData.h"
#include "workers/UserId.h"

namespace {

// Registers the environment with gtest, which takes ownership of it, so its set-up runs before any
// test in this binary; the constant exists only to make the registration happen at static
// initialization.
[[maybe_unused]] testing::Environment* const kCurl = testing::AddGlobalTestEnvironment(new CCurlEnvironment);

const char kVersionPath[] = "/Speed/Config/checkVersion";
// The signature tail as ApiCall appends it after any parameters: an optional ampersand, a
// timestamp of ten or more digits with no leading zero, then a 32-digit lowercase hex sign that
// must end the body.
const std::regex kSignature("&?ts=[1-9][0-9]{9,}&sign=[0-9a-f]{32}$");

// One fault for the demo service: the mode it acts out, the host it hits ("any" unless a host is
// given) and a count of 1.
Json::Value Fault(const Json::Value& mode, const char* host = "any") {
  Json::Value fault(Json::objectValue);
  fault["mode"] = mode;
  fault["host"] = host;
  fault["count"] = 1;
  return fault;
}

// A mode that makes the service answer with the given HTTP status, as the fallback and status-300
// cases use it.
Json::Value StatusMode(int status) { return Mode("status", status); }

// Checks that the reply is a readable envelope carrying the success code, then decodes the data
// string and parses it as JSON. Each failure is recorded but the function still returns, so the
// caller's own checks on the payload fail too instead of the test stopping here.
Json::Value Decoded(const ApiReply& reply) {
  ApiEnvelope envelope;
  Json::Value payload;
  EXPECT_TRUE(ReadApiEnvelope(reply.text, envelope)) << reply.text;
  EXPECT_EQ(envelope.code, kApiSuccessCode) << reply.text;
  EXPECT_TRUE(ParseJsonText(DecodeReplyData(envelope.data), payload)) << envelope.data;
  return payload;
}

class ApiCallTest : public CWorkerCallTest {
 protected:
  ApiCallTest() : CWorkerCallTest(L"api-call") {}

  // The user id is cleared after the base set-up so each test starts with none, and cleared again
  // in TearDown so an id a test sets does not carry into the next.
  void SetUp() override {
    CWorkerCallTest::SetUp();
    SetUserId("");
  }
  void TearDown() override {
    SetUserId("");
    CWorkerCallTest::TearDown();
  }
};

// With no parameters the body is the signature alone, with no leading ampersand. A call that was
// answered leaves no log line.
TEST_F(ApiCallTest, CallWithoutParametersIsSignedAndDecoded) {
  ApiReply reply = ApiCall(kVersionPath, kVersionPath, {}, true);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(Decoded(reply)["check_code"].asString(), "4");

  Json::Value records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["host"].asString(), "primary");
  EXPECT_EQ(records[0]["path"].asString(), kVersionPath);
  std::string body = records[0]["body"].asString();
  EXPECT_TRUE(std::regex_match(body, std::regex("ts=[1-9][0-9]{9,}&sign=[0-9a-f]{32}"))) << body;
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(ApiCallTest, ClientLinesInOrder) {
  struct Case {
    std::string userId;
    std::string userLine;
  };
  // An empty user id is sent as "Userid: 0", not as an empty value.
  const Case cases[] = {{"", "Userid: 0"}, {"12345", "Userid: 12345"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(demo_.Reset());
    SetUserId(c.userId);
    ApiCall(kVersionPath, kVersionPath, {}, true);
    Json::Value records = Records();
    ASSERT_EQ(records.size(), 1u);
    std::vector<std::string> headers;
    for (const Json::Value& line : records[0]["headers"]) headers.push_back(line.asString());
    const std::vector<std::string> block = {c.userLine, "Clientuuid: " + MachineId(), "Categoryid: 4", "Version: 4",
                                            "Lang: zh-cn"};
    // std::search needs the five lines as one contiguous run in this order. The checks below also
    // allow no empty header line and exactly one Userid line.
    auto at = std::search(headers.begin(), headers.end(), block.begin(), block.end());
    EXPECT_NE(at, headers.end()) << c.userLine;
    EXPECT_EQ(std::count(headers.begin(), headers.end(), std::string()), 0);
    EXPECT_EQ(std::count_if(headers.begin(), headers.end(),
                            [](const std::string& line) { return line.compare(0, 8, "Userid: ") == 0; }),
              1);
  }
}

TEST_F(ApiCallTest, ParametersSentEncodedAndSignedInLowerCase) {
  // Registers this number and password with the demo service, so the sign-in below succeeds and
  // returns a user_id.
  ASSERT_TRUE(demo_.SetAccount("+8613912345678", "Pass Word+1"));
  ApiReply reply = ApiCall("/Speed/User/zmlogin?", "/Speed/User/zmlogin?",
                           {{"mobile", "+8613912345678"}, {"password", "Pass Word+1"}}, false);
  Json::Value payload = Decoded(reply);
  EXPECT_GT(payload["user_id"].asInt(), 100001);

  Json::Value records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["path"].asString(), "/Speed/User/zmlogin?");
  std::string body = records[0]["body"].asString();
  // Form encoding as the body must show it: "+" becomes %2B and a space becomes "+", with the
  // pairs in the order they were passed. The signature then follows with its own ampersand.
  const std::string pairs = "mobile=%2B8613912345678&password=Pass+Word%2B1";
  EXPECT_EQ(body.substr(0, pairs.size()), pairs);
  EXPECT_TRUE(std::regex_match(body.substr(pairs.size()), kSignature)) << body;
}

TEST_F(ApiCallTest, WrongPasswordIsRefusedWithItsMessage) {
  ApiReply reply = ApiCall("/Speed/User/zmlogin?", "/Speed/User/zmlogin?",
                           {{"mobile", "13800138000"}, {"password", "orvane2024"}}, false);
  ApiEnvelope envelope;
  ASSERT_TRUE(ReadApiEnvelope(reply.text, envelope)) << reply.text;
  EXPECT_EQ(envelope.code, 10005);
  // The envelope message is UTF-8 and is compared after conversion to wide text.
  EXPECT_EQ(Utf8ToWide(envelope.message), L"\u8D26\u53F7\u6216\u5BC6\u7801\u9519\u8BEF");
}

TEST_F(ApiCallTest, NoAnswerFromPrimaryFallsBackAfterPause) {
  // What the log line of the failed first attempt ends with: the reply text
  // or the HTTP client's error (nullptr: nothing logged).
  struct Case {
    const char* what;
    Json::Value mode;
    bool logFirstFailure;
    const char* logged;
  };
  // Each fault hits only the primary host, so the fallback answers. A 200 with an empty body and a
  // 301 with no target both count as no answer. A status of 199 surfaces as the HTTP client's
  // unsupported-protocol error. With the last argument false, a failed 500 is not logged.
  const Case cases[] = {
      {"200 with empty body", "empty", true, "]"},
      {"301 without a target", StatusMode(301), true, "301 Moved Permanently\n"},
      {"status 199", StatusMode(199), true, curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL)},
      {"500, not logged", StatusMode(500), false, nullptr},
  };
  // Long enough to tell from the request times.
  Delays().fallbackPauseMs = 300;
  // The service is reset and a new log is opened for each case, so records and log lines come from
  // that case alone.
  for (const Case& c : cases) {
    ASSERT_TRUE(demo_.Reset());
    CTestLog log(L"fallback");
    ASSERT_TRUE(demo_.AddFault(Fault(c.mode, "primary")));
    // The primary path keeps its trailing question mark and the fallback path has none. The
    // records confirm that each host got its own path and that both got the same body.
    ApiReply reply = ApiCall("/Speed/User/send?", "/Speed/User/send", {{"mobile", "13800138000"}}, c.logFirstFailure);
    EXPECT_EQ(reply.status, 200) << c.what;

    Json::Value records = Records();
    ASSERT_EQ(records.size(), 2u) << c.what;
    EXPECT_EQ(records[0]["host"].asString(), "primary") << c.what;
    EXPECT_EQ(records[0]["path"].asString(), "/Speed/User/send?") << c.what;
    EXPECT_EQ(records[1]["host"].asString(), "fallback") << c.what;
    EXPECT_EQ(records[1]["path"].asString(), "/Speed/User/send") << c.what;
    EXPECT_EQ(records[1]["body"].asString(), records[0]["body"].asString()) << c.what;
    EXPECT_EQ(records[1]["reply_code"].asInt(), kApiSuccessCode) << c.what;
    // The pause is set to 300 ms, so the gap between the two requests must be at least 0.29 s,
    // which leaves room for timer rounding. The 30 s bound only rules out a hang.
    double gap = records[1]["time"].asDouble() - records[0]["time"].asDouble();
    EXPECT_GE(gap, 0.29) << c.what;
    EXPECT_LT(gap, 30.0) << c.what;
    std::vector<std::wstring> lines = log.Lines();
    ASSERT_EQ(lines.size(), c.logged ? 1u : 0u) << c.what;
    if (c.logged) {
      const std::wstring ending = Utf8ToWide(c.logged);
      EXPECT_TRUE(lines[0].size() >= ending.size() &&
                  lines[0].compare(lines[0].size() - ending.size(), ending.size(), ending) == 0)
          << c.what << ": " << WideToUtf8(lines[0]);
    }
  }
}

// A 300 counts as an answer: one record, no fallback, no log line, and the body still decodes.
TEST_F(ApiCallTest, Status300IsAnAnswer) {
  ASSERT_TRUE(demo_.AddFault(Fault(StatusMode(300), "primary")));
  ApiReply reply = ApiCall(kVersionPath, kVersionPath, {}, true);
  EXPECT_EQ(reply.status, 300);
  EXPECT_EQ(Decoded(reply)["check_code"].asString(), "4");
  EXPECT_EQ(Records().size(), 1u);
  EXPECT_TRUE(log_.Lines().empty());
}

// When neither host accepts a connection, the reply has status 0 and its text is the client's
// error string, which is not an envelope. One log line ends with that error and names ApiCall.cpp.
TEST_F(ApiCallTest, BothHostsDownLogsTheClientError) {
  ASSERT_TRUE(demo_.AddFault(Fault("primary down")));
  ASSERT_TRUE(demo_.AddFault(Fault("fallback down")));
  ApiReply reply = ApiCall(kVersionPath, kVersionPath, {}, true);
  const std::string error = curl_easy_strerror(CURLE_COULDNT_CONNECT);
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(reply.text, error);
  ApiEnvelope envelope;
  EXPECT_FALSE(ReadApiEnvelope(reply.text, envelope));
  std::vector<std::wstring> lines = log_.Lines();
  ASSERT_EQ(lines.size(), 1u);
  const std::wstring ending = Utf8ToWide(error);
  EXPECT_EQ(lines[0].substr(lines[0].size() - ending.size()), ending) << WideToUtf8(lines[0]);
  EXPECT_NE(lines[0].find(L"ApiCall.cpp"), std::wstring::npos) << WideToUtf8(lines[0]);
}

// Someone answering in the service's name with a certificate of another key
// gets nothing from a build that pins its hosts: the call ends as a call
// with no answer, from the fallback host too. A build that sets nothing
// talks to whoever answers.
TEST_F(ApiCallTest, HostsShowingAnotherCertificate) {
  // The demo trust is built from the compiled pins and CA bundle. If that trust does not verify
  // servers, the test is skipped.
  const DeploymentTrust& compiled = CompiledDeploymentTrust();
  TransferTrust demoTrust;
  demoTrust.pins = compiled.tlsPins;
  demoTrust.caBundlePem = compiled.caBundlePem;
  if (!demoTrust.VerifiesServers()) GTEST_SKIP() << "this build trusts any certificate (no demo trust settings)";
  struct Case {
    const char* what;
    bool pinned;
    std::vector<const char*> impostors;
    int status;                 // of the call's reply
    const char* answeringHost;  // that the service recorded; nullptr: none
  };
  // Pinned, an impostor host is treated as no answer and the call goes to the other host; with
  // impostors on both hosts the call gets status 0 and the service records nothing. Unpinned, the
  // primary's answer is taken as it comes.
  const Case cases[] = {
      {"pinned, both hosts", true, {"primary", "fallback"}, 0, nullptr},
      {"pinned, primary only", true, {"primary"}, 200, "fallback"},
      {"pinned, fallback only", true, {"fallback"}, 200, "primary"},
      {"nothing set, both hosts", false, {"primary", "fallback"}, 200, "primary"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(demo_.Reset());
    SetTransferTrust(c.pinned ? demoTrust : TransferTrust());
    for (const char* host : c.impostors) ASSERT_TRUE(demo_.AddFault(Fault(std::string(host) + " impostor")));
    ApiReply reply = ApiCall(kVersionPath, kVersionPath, {}, true);
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.text;
    ApiEnvelope envelope;
    EXPECT_EQ(ReadApiEnvelope(reply.text, envelope), c.status == 200) << c.what;
    Json::Value records = Records();
    ASSERT_EQ(records.size(), c.answeringHost ? 1u : 0u) << c.what;
    if (c.answeringHost) EXPECT_EQ(records[0]["host"].asString(), c.answeringHost) << c.what;
  }
  // Restores a default TransferTrust so the last case's pins do not carry into later tests.
  SetTransferTrust(TransferTrust());
}

TEST_F(ApiCallTest, DecodedConfigurationAndArticles) {
  Json::Value config = Decoded(ApiCall("/Speed/Config/getConfig", "/Speed/Config/getConfig", {}, true));
  // The download prefix must equal the demo service's file URL for "client/", and the file list is
  // named relative to it.
  EXPECT_EQ(config["downloadurl_prefix"].asString(), CDemoService::FilesUrl("client/"));
  EXPECT_EQ(config["file_url"].asString(), "filelist.json");

  Json::Value articles = Decoded(ApiCall("/Speed/Config/getArticles", "/Speed/Config/getArticles", {}, true));
  ASSERT_TRUE(articles.isArray());
  ASSERT_FALSE(articles.empty());
  for (const Json::Value& article : articles) {
    EXPECT_FALSE(article["title"].asString().empty());
    EXPECT_EQ(article["url"].asString().compare(0, 7, "http://"), 0);
  }
}

// Each case replaces the service's envelope members with its own. A string code, or data given as
// an array, makes the reply unreadable, while 10001.0 reads as the success code.
TEST_F(ApiCallTest, EnvelopesFromTheService) {
  struct Case {
    const char* members;
    bool readable;
    int code;
  };
  const Case cases[] = {
      {R"({"code": 10002, "message": "\u8bf7\u8f93\u5165"})", true, 10002},
      {R"({"code": "10001"})", false, 0},
      {R"({"data": [1]})", false, 0},
      {R"({"code": 10001.0})", true, kApiSuccessCode},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(demo_.Reset());
    Json::Value mode(Json::objectValue);
    ASSERT_TRUE(ParseJsonText(c.members, mode["envelope"]));
    ASSERT_TRUE(demo_.AddFault(Fault(mode)));
    ApiReply reply = ApiCall(kVersionPath, kVersionPath, {}, true);
    ApiEnvelope envelope;
    EXPECT_EQ(ReadApiEnvelope(reply.text, envelope), c.readable) << c.members;
    if (c.readable) {
      EXPECT_EQ(envelope.code, c.code) << c.members;
    }
  }
}

TEST(ReadApiEnvelope, Rules) {
  struct Case {
    std::string text;
    bool readable;
    int code;
    std::string data;
    std::string message;
  };
  // The rules these cases pin down: a numeric code is truncated (10001.9 gives 10001), and a
  // missing code reads as 0. Numeric data becomes text (12 gives "12"), and null or missing data
  // gives an empty string. Data is checked only under 10001, and message only under other codes. A
  // message of only whitespace becomes empty, while " m " is kept as it stands. Data of 256*256
  // characters is accepted and 257*256 is refused. A code of 1e20, a boolean code or a null code
  // is refused.
  const Case cases[] = {
      {R"({"code":10001,"data":"ab12"})", true, 10001, "ab12", ""},
      {R"({"code":10001.9,"data":12})", true, 10001, "12", ""},
      {R"({"code":10001})", true, 10001, "", ""},
      {R"({"code":10001,"data":null,"message":[1]})", true, 10001, "", ""},
      {R"({"code":10004,"message":"x","data":[1]})", true, 10004, "", "x"},
      {R"({"code":10002})", true, 10002, "", ""},
      {R"({})", true, 0, "", ""},
      // Only strict JSON is a reply: no comments, nothing after the value,
      // valid UTF-8, no member twice.
      {"/* note */ {\"code\": 10003, // line\n \"message\": \"m\"}", false, 0, "", ""},
      {R"({"code":10003,"message":"m"} {"code":10001})", false, 0, "", ""},
      {"{\"code\":10003,\"message\":\"\xE9\x94\"}", false, 0, "", ""},
      {R"({"code":10003,"code":10001,"data":"ab"})", false, 0, "", ""},
      {"{\"code\":10001,\"data\":\"" + std::string(257 * 256, 'a') + "\"}", false, 0, "", ""},
      {"{\"code\":10001,\"data\":\"" + std::string(256 * 256, 'a') + "\"}", true, 10001, std::string(256 * 256, 'a'),
       ""},
      {R"({"code":"10001","data":"ab"})", false, 0, "", ""},
      {R"({"code":[10001]})", false, 0, "", ""},
      {R"({"code":{}})", false, 0, "", ""},
      {R"({"code":1e20})", false, 0, "", ""},
      {R"({"code":10001,"data":[1]})", false, 0, "", ""},
      {R"({"code":10001,"data":{"a":1}})", false, 0, "", ""},
      {R"({"code":10002,"message":{}})", false, 0, "", ""},
      {R"({"code":10002,"message":12})", false, 0, "", ""},
      {R"({"code":10002,"message":null})", false, 0, "", ""},
      {R"({"code":10002,"message":" \t\r\n"})", true, 10002, "", ""},
      {R"({"code":10002,"message":" m "})", true, 10002, "", " m "},
      {R"({"code":true,"message":"m"})", false, 0, "", ""},
      {R"({"code":false})", false, 0, "", ""},
      {R"({"code":null,"data":"ab"})", false, 0, "", ""},
      {R"([10001])", false, 0, "", ""},
      {"Couldn't connect to server", false, 0, "", ""},
      {"", false, 0, "", ""},
  };
  for (const Case& c : cases) {
    ApiEnvelope envelope;
    ASSERT_EQ(ReadApiEnvelope(c.text, envelope), c.readable) << c.text;
    if (!c.readable) continue;
    EXPECT_EQ(envelope.code, c.code) << c.text;
    EXPECT_EQ(envelope.data, c.data) << c.text;
    EXPECT_EQ(envelope.message, c.message) << c.text;
  }
}

// The timestamp must be decimal seconds with at least ten digits and no leading zero, and a later
// call must never give a smaller value.
TEST(ApiTimestamp, DecimalSecondsOfNow) {
  std::string ts = ApiTimestamp();
  EXPECT_TRUE(std::regex_match(ts, std::regex("[1-9][0-9]{9,}"))) << ts;
  EXPECT_LE(std::stoll(ts), std::stoll(ApiTimestamp()));
}

}  // namespace
