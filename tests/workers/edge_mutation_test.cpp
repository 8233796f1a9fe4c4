// Replies and file lists bent every way a broken or hostile server could
// bend them, each run through the chain the workers run: the envelope, the
// reply data, the payload, the file list and the path check. Each mutant is
// made from a valid seed by a kind of change whose effect the test knows
// from how it was made (a kind that always breaks JSON must be refused, a
// kind that keeps it valid must read as the seed did); kinds of unknown
// effect are held to the properties every outcome must have. The sequence
// is fixed, so a failure repeats; ORVANE_MUTATION_ROUNDS runs more rounds.
#include <gtest/gtest.h>
#include <json/value.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/InputLimits.h"
#include "support/JsonText.h"
#include "support/Text.h"
#include "tests/common/PeakWorkingSet.h"
#include "tests/support/TestFolder.h"
#include "tests/workers/ReplyBlocks.h"
#include "workers/ApiCall.h"
#include "workers/ClientPath.h"
#include "workers/FileList.h"
#include "workers/JsonList.h"
#include "workers/ReplyData.h"
#include "workers/SignInPayload.h"
#include "workers/VersionCheck.h"

namespace {

// Rounds of the CI run: 280 rounds, about 16,500 mutants, take about a
// minute under Wine on a 2-core machine.
const int kDefaultRounds = 280;
// A bound against hangs, not a speed target; stretched, as every time-out
// is, for a run under an emulator.
const double kMutantLimitMs = 1000.0 * ORVANE_TEST_TIME_SCALE;
// The watchdog ends the program when one mutant runs this long, naming it.
const int kWatchdogLimitMs = 20000;

// splitmix64: the same sequence on every platform and library.
class CRandom {
 public:
  explicit CRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(Next() % bound); }
  bool OneIn(size_t n) { return Below(n) == 0; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

 private:
  uint64_t state_;
};

// ---------------------------------------------------------------------------
// Seeds and what the test knows of them.

enum class Reader { Version, Config, Articles, SignIn, Refusal, List };

struct Seed {
  std::string name;
  Reader reader;
  std::string text;
  std::vector<std::string> freeMembers;  // string members no reader decides on
  std::string userId;                    // for a sign-in: the id it carries
  std::vector<std::string> files;        // for a list: the files it names, in reading order
};

// Where a valid text can be changed without breaking what surrounds it.
struct StringToken {
  size_t begin, end;  // the quotes included
  bool isName;
  std::string member;  // for a value in an object: its member's name
};
struct ObjectStart {
  size_t at;              // just after the "{"
  std::string firstName;  // as written, without the quotes
};
struct TextMap {
  std::vector<StringToken> strings;
  std::vector<std::pair<size_t, size_t>> numbers;
  std::vector<size_t> between;   // outside any token
  std::vector<size_t> inString;  // inside a string, between whole characters and escapes
  std::vector<ObjectStart> objects;
  std::vector<size_t> closers;     // "}" or "]" of a container with members
  std::vector<size_t> separators;  // every ":" and ","
};

// Maps one of the test's own valid texts (compact, no escapes in names).
TextMap MapText(const std::string& text) {
  TextMap map;
  struct Open {
    bool object;
    bool members;
    std::string name;
  };
  std::vector<Open> open;
  size_t i = 0;
  map.between.push_back(0);
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      StringToken token{i, 0, false, ""};
      ++i;
      while (text[i] != '"') {
        map.inString.push_back(i);
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\\')
          i += text[i + 1] == 'u' ? 6 : 2;
        else if (b >= 0xF0)
          i += 4;
        else if (b >= 0xE0)
          i += 3;
        else if (b >= 0xC0)
          i += 2;
        else
          ++i;
      }
      map.inString.push_back(i);
      token.end = ++i;
      token.isName = i < text.size() && text[i] == ':';
      if (token.isName) {
        open.back().name = text.substr(token.begin + 1, token.end - token.begin - 2);
      } else if (!open.empty() && open.back().object) {
        token.member = open.back().name;
      }
      if (!open.empty()) open.back().members = true;
      map.strings.push_back(token);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const size_t start = i;
      while (i < text.size() && std::string("-+.eE0123456789").find(text[i]) != std::string::npos) ++i;
      map.numbers.push_back({start, i});
      if (!open.empty()) open.back().members = true;
    } else if (c == '{' || c == '[') {
      if (!open.empty()) open.back().members = true;
      open.push_back({c == '{', false, ""});
      ++i;
      if (c == '{' && text[i] == '"') {
        const size_t close = text.find('"', i + 1);
        map.objects.push_back({i, text.substr(i + 1, close - i - 1)});
      }
    } else if (c == '}' || c == ']') {
      if (open.back().members) map.closers.push_back(i);
      open.pop_back();
      ++i;
    } else if (c == ':' || c == ',') {
      map.separators.push_back(i);
      ++i;
    } else {  // true, false, null
      const size_t start = i;
      while (i < text.size() && text[i] >= 'a' && text[i] <= 'z') ++i;
      if (i == start) ++i;
      if (!open.empty()) open.back().members = true;
    }
    map.between.push_back(i);
  }
  return map;
}

// The text of a JSON string literal holding raw, quotes included.
std::string JsonString(const std::string& raw) {
  std::string text = "\"";
  for (unsigned char c : raw) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", c);
      text += escape;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + "\"";
}

std::string Envelope(const std::string& data) {
  return "{\"code\":10001,\"message\":\"\xE6\x88\x90\xE5\x8A\x9F\",\"data\":" + JsonString(data) + "}";
}

const char kFiles[] = "http://127.0.0.1:18080/";

std::vector<Seed> PayloadSeeds() {
  const std::string files = kFiles;
  const std::string page = files + "web/index.html";
  std::vector<Seed> seeds = {
      {"version",
       Reader::Version,
       "{\"check_code\":\"4\",\"file_url\":\"" + files + "update/OrvaneBox.exe\"}",
       {"file_url"}},
      {"config",
       Reader::Config,
       "{\"downloadurl_prefix\":\"" + files + "client/\",\"filelist_url_prefix\":\"" + files +
           "\",\"file_url\":\"filelist.json\",\"home\":\"" + page + "?page=home\",\"qq\":\"" + page +
           "?page=qq\",\"help\":\"" + page + "?page=help\"}",
       {"home", "qq", "help"}},
      {"articles",
       Reader::Articles,
       "[{\"title\":\"Mir M\xE9\x9F\xA9\xE6\x9C\x8D\xE5\xAE\xA2\xE6\x88\xB7\xE7\xAB\xAF\xE4\xB8\x8B\xE8\xBD\xBD"
       "\xE8\xAF\xB4\xE6\x98\x8E\",\"url\":\"" +
           page +
           "?article=1\"},"
           "{\"title\":\"\xE5\xB8\xB8\xE8\xA7\x81\xE9\x97\xAE\xE9\xA2\x98\\uff1a\\\"\xE9\x80\x9F\xE5\xBA\xA6\\\"\","
           "\"url\":\"" +
           page + "?article=2\"}]",
       {"title", "url"}},
      {"sign-in", Reader::SignIn, "{\"user_id\":100001,\"mobile\":\"13800138000\"}", {"mobile"}, "100001"},
      {"sign-in text id",
       Reader::SignIn,
       "{\"user_id\":\"u100002\",\"mobile\":\"13900139000\"}",
       {"mobile"},
       "u100002"},
  };
  // An id of three blocks: a block that fails to decode must not change it.
  const std::string longId = "wx_" + std::string(280, 'k') + "_end";
  seeds.push_back({"sign-in long id",
                   Reader::SignIn,
                   "{\"mobile\":\"13700137000\",\"user_id\":\"" + longId + "\"}",
                   {"mobile"},
                   longId});
  return seeds;
}

std::vector<Seed> EnvelopeSeeds(const std::vector<Seed>& payloads) {
  std::vector<Seed> seeds;
  for (const Seed& payload : payloads) {
    Seed seed = payload;
    seed.name = "envelope of " + payload.name;
    seed.text = Envelope(EncodedReplyData(payload.text));
    seed.freeMembers = {"message"};
    seeds.push_back(seed);
  }
  seeds.push_back({"refusal",
                   Reader::Refusal,
                   "{\"code\":10004,\"message\":\"\xE9\xAA\x8C\xE8\xAF\x81\xE7\xA0\x81\xE9\x94\x99\xE8\xAF\xAF\xE6"
                   "\x88\x96\xE5\xB7\xB2\xE5\xA4\xB1\xE6\x95\x88\"}",
                   {"message"}});
  return seeds;
}

std::vector<Seed> ListSeeds() {
  const std::vector<std::string> files = {
      "data\\\xE5\x9C\xB0\xE5\x9B\xBE\\\xE9\xA6\x96\xE5\xB0\x94.pak",  // data\地图\首尔.pak
      "bin\\MirM.exe",
      "\xE8\xA7\x92\xE8\x89\xB2/\xE6\x88\x98\xE5\xA3\xAB.dat",  // 角色/战士.dat
      "Data\\Bundle.pak.1",
  };
  const char* const digests[] = {"0cc175b9c0f1b6a831c399e269772661", "92eb5ffee6ae2fec3ad71c777531578f",
                                 "4A8A08F09D37B73795649038408B5F33", ""};
  std::string array = "[";
  std::string object = "{";
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string entry = "{\"file\":" + JsonString(files[i]) + ",\"md5\":\"" + digests[i] + "\"}";
    array += (i ? "," : "") + entry;
    object += std::string(i ? "," : "") + "\"" + std::to_string(i + 1) + "\":" + entry;
  }
  return {
      {"list array", Reader::List, array + "]", {"md5"}, "", files},
      {"list object", Reader::List, object + "}", {"md5"}, "", files},
  };
}

// ---------------------------------------------------------------------------
// What a mutant is and what must come of it.

enum class Layer { Envelope, Payload, Data, List };
const char* const kLayerNames[] = {"envelope", "payload", "data", "list"};

enum class Expect {
  Unknown,   // only the properties every outcome has
  Refused,   // the mutation always breaks the text (or a limit)
  Baseline,  // the mutation keeps the text valid and changes nothing read
  Accepted,  // valid, and taken: with expectedId when set, a list with pathRaw in its entry
  Rejected,  // valid, but the reader must refuse what it holds
};

struct Mutant {
  std::string text;
  Expect expect = Expect::Unknown;
  bool checkId = false;
  std::string expectedId;
  size_t pathEntry = SIZE_MAX;  // the list entry whose "file" is pathRaw
  std::string pathRaw;
  bool plainPath = false;  // pathRaw is safe on every reading and must be taken
  std::string message;     // the refusal message a kept-valid envelope must read
  bool checkMessage = false;
};

std::string Replaced(const std::string& text, size_t begin, size_t end, const std::string& with) {
  return text.substr(0, begin) + with + text.substr(end);
}

std::string Inserted(const std::string& text, size_t at, const std::string& what) {
  return text.substr(0, at) + what + text.substr(at);
}

// String values of free members.
std::vector<StringToken> FreeValues(const Seed& seed, const TextMap& map) {
  std::vector<StringToken> values;
  for (const StringToken& token : map.strings) {
    if (token.isName) continue;
    for (const std::string& name : seed.freeMembers) {
      if (token.member == name) values.push_back(token);
    }
  }
  return values;
}

// Any scalar value: a string that is no name, or a number.
std::pair<size_t, size_t> AnyValue(const TextMap& map, CRandom& random) {
  std::vector<std::pair<size_t, size_t>> values = map.numbers;
  for (const StringToken& token : map.strings) {
    if (!token.isName) values.push_back({token.begin, token.end});
  }
  return random.Pick(values);
}

// The span of a member's value, a string or a number, after its name.
bool MemberValue(const std::string& text, const TextMap& map, const std::string& member, size_t& begin, size_t& end) {
  for (const StringToken& token : map.strings) {
    if (!token.isName || text.compare(token.begin + 1, member.size(), member) != 0 ||
        token.end - token.begin != member.size() + 2) {
      continue;
    }
    begin = token.end + 1;
    for (const auto& number : map.numbers) {
      if (number.first == begin) {
        end = number.second;
        return true;
      }
    }
    for (const StringToken& value : map.strings) {
      if (value.begin == begin) {
        end = value.end;
        return true;
      }
    }
  }
  return false;
}

// A long, valid string literal and the text it holds.
std::pair<std::string, std::string> LongString(size_t length, CRandom& random) {
  static const std::vector<std::pair<std::string, std::string>> kPieces = {
      {"abc", "abc"},
      {"0123456789", "0123456789"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"\\\"", "\""},
      {"\\\\", "\\"},
      {"\\/", "/"},
      {"\\n", "\n"},
      {"\\u4e2d", "\xE4\xB8\xAD"},
      {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\x7F", "\x7F"},
      {" ", " "},
  };
  std::string literal = "\"";
  std::string raw;
  while (literal.size() < length) {
    const auto& piece = random.Pick(kPieces);
    literal += piece.first;
    raw += piece.second;
  }
  return {literal + "\"", raw};
}

// ---- The kinds of mutation. Each gets the seed, its map and the layer.

using MakeMutant = std::function<Mutant(const Seed&, const TextMap&, Layer, CRandom&)>;

struct Kind {
  const char* name;
  MakeMutant make;
  bool (*fits)(const Seed&, Layer);
};

bool AnySeed(const Seed&, Layer) { return true; }
bool SignInSeed(const Seed& seed, Layer layer) { return seed.reader == Reader::SignIn && layer == Layer::Payload; }
bool ListSeed(const Seed& seed, Layer) { return seed.reader == Reader::List; }
bool EnvelopeSeed(const Seed&, Layer layer) { return layer == Layer::Envelope; }

// Long texts cost one private-key operation per 117 bytes in a payload.
size_t LongLength(Layer layer, CRandom& random) {
  static const size_t kPayload[] = {300, 1000, 2500};
  static const size_t kOther[] = {1000, 20000, 100000};
  return layer == Layer::Payload ? kPayload[random.Below(3)] : kOther[random.Below(3)];
}

Mutant ByteFlips(const Seed& seed, const TextMap&, Layer, CRandom& random) {
  Mutant m{seed.text};
  const size_t flips = 1 + random.Below(4);
  for (size_t i = 0; i < flips && !m.text.empty(); ++i) {
    const size_t at = random.Below(m.text.size());
    switch (random.Below(4)) {
      case 0: m.text[at] = static_cast<char>(m.text[at] ^ (1 << random.Below(8))); break;
      case 1: m.text[at] = static_cast<char>(random.Below(256)); break;
      case 2: m.text.erase(at, 1); break;
      default: m.text.insert(at, 1, m.text[at]); break;
    }
  }
  return m;
}

// Every seed is an array or object with nothing after it: each proper
// prefix is unbalanced.
Mutant Truncation(const Seed& seed, const TextMap&, Layer, CRandom& random) {
  return {seed.text.substr(0, random.Below(seed.text.size())), Expect::Refused};
}

// Deeper than the limit; a payload is kept short, as each of its blocks
// costs a private-key operation.
size_t Depth(Layer layer, CRandom& random) {
  static const size_t kPayload[] = {kMaxJsonDepth + 1, 200, 1000};
  static const size_t kOther[] = {kMaxJsonDepth + 1, 1000, 20000, 100000};
  return layer == Layer::Payload ? kPayload[random.Below(3)] : kOther[random.Below(4)];
}

// Openers outside strings that are never closed.
Mutant DeepUnclosed(const Seed& seed, const TextMap& map, Layer layer, CRandom& random) {
  static const char* const kOpeners[] = {"[", "{\"a\":", "[{\"a\":"};
  const char* opener = kOpeners[random.Below(3)];
  std::string nest;
  for (size_t i = random.Below(4) == 0 ? 2 : Depth(layer, random); i > 0; --i) nest += opener;
  return {Inserted(seed.text, random.Pick(map.between), nest), Expect::Refused};
}

// Balanced, but deeper than the limit: around the whole text or a value.
Mutant DeepClosed(const Seed& seed, const TextMap& map, Layer layer, CRandom& random) {
  const size_t depth = Depth(layer, random);
  const bool objects = random.OneIn(2);
  std::string open, close;
  for (size_t i = 0; i < depth; ++i) {
    open += objects ? "{\"a\":" : "[";
    close += objects ? "}" : "]";
  }
  if (random.OneIn(2)) return {open + seed.text + close, Expect::Refused};
  const auto value = AnyValue(map, random);
  return {Replaced(seed.text, value.first, value.second, open + "1" + close), Expect::Refused};
}

// Numbers that are no finite double.
Mutant HugeNumber(const Seed& seed, const TextMap& map, Layer, CRandom& random) {
  static const std::vector<std::string> kNumbers = {"1e999",
                                                    "-1e999",
                                                    "1E+400",
                                                    "123456789e999",
                                                    "1" + std::string(400, '0'),
                                                    "-" + std::string(400, '9'),
                                                    "1" + std::string(400, '0') + ".5",
                                                    std::string(1, '7') + std::string(5000, '1')};
  const auto value = AnyValue(map, random);
  return {Replaced(seed.text, value.first, value.second, random.Pick(kNumbers)), Expect::Refused};
}

// Finite numbers in a member nobody reads: up to the length limit they keep
// the text as it was, past it the text is refused.
Mutant LongNumber(const Seed& seed, const TextMap& map, Layer layer, CRandom& random) {
  const std::vector<StringToken> values = FreeValues(seed, map);
  const StringToken& token = random.Pick(values);
  // Long enough to matter, short enough for any reader: the longest
  // numbers have a test of their own.
  const size_t digits = layer == Layer::Payload ? 300 : 5000;
  const std::string forms[] = {"0." + std::string(kMaxJsonNumberLength - 2, '3'),
                               "1e-999",
                               "-0.0",
                               "123456789012345678901234567890",
                               "0." + std::string(digits, '3'),
                               "-" + std::string(300, '9') + "e-600",
                               "0e" + std::string(1000, '0')};
  const std::string& form = forms[random.Below(7)];
  Mutant m{Replaced(seed.text, token.begin, token.end, form), Expect::Refused};
  // A refusal's message must be a text.
  if (form.size() <= kMaxJsonNumberLength)
    m.expect = seed.reader == Reader::Refusal ? Expect::Rejected : Expect::Baseline;
  return m;
}

Mutant LongStringValue(const Seed& seed, const TextMap& map, Layer layer, CRandom& random) {
  const std::vector<StringToken> values = FreeValues(seed, map);
  const StringToken& token = random.Pick(values);
  const auto literal = LongString(LongLength(layer, random), random);
  Mutant m{Replaced(seed.text, token.begin, token.end, literal.first), Expect::Baseline};
  if (seed.reader == Reader::Refusal && layer == Layer::Envelope) {
    m.message = literal.second;
    m.checkMessage = true;
  }
  return m;
}

// Byte sequences that are UTF-8 nowhere: a lead byte that never starts a
// character, a continuation too many, a lead without its continuations,
// or a lead whose next byte is out of its range (overlong, surrogate,
// above U+10FFFF).
Mutant InvalidUtf8(const Seed& seed, const TextMap& map, Layer, CRandom& random) {
  static const std::vector<std::string> kBytes = {
      "\xC0\xAF", "\xC1\xBF",     "\xE0\x80\xAF",     "\xF0\x80\x80\xAF", "\x80",
      "\xBF",     "\xED\xA0\x80", "\xED\xBF\xBF",     "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80",
      "\xFE",     "\xFF",         "\xF4\x90\x80\x80", "\xE4\xB8",         "\xC3"};
  const size_t at = random.OneIn(4) ? random.Pick(map.between) : random.Pick(map.inString);
  return {Inserted(seed.text, at, random.Pick(kBytes)), Expect::Refused};
}

// A zero byte is never part of JSON text. Behind the encryption it is not
// seen as one: the decoder ends a block's text at its first zero byte (the
// service never encrypts one), so there only the properties are held.
Mutant NulByte(const Seed& seed, const TextMap&, Layer layer, CRandom& random) {
  Mutant m{seed.text, layer == Layer::Payload ? Expect::Unknown : Expect::Refused};
  switch (random.Below(4)) {
    case 0: m.text.insert(random.Below(m.text.size() + 1), 1, '\0'); break;
    case 1: m.text[random.Below(m.text.size())] = '\0'; break;
    case 2: m.text += std::string(1, '\0'); break;
    default: m.text += std::string("\0{\"user_id\":7}", 14); break;
  }
  return m;
}

// Raw control characters: never allowed outside strings except the four
// blanks, never inside strings at all.
Mutant ControlByte(const Seed& seed, const TextMap& map, Layer, CRandom& random) {
  if (random.OneIn(2)) {
    static const char kInString[] = "\t\n\r\x01\x1F\x08\x0C\x1B";
    return {Inserted(seed.text, random.Pick(map.inString), std::string(1, kInString[random.Below(8)])),
            Expect::Refused};
  }
  static const std::string kOutside =
      "\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F\x10\x11\x12\x13\x14"
      "\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F";
  const char control = kOutside[random.Below(kOutside.size())];
  return {Inserted(seed.text, random.Pick(map.between), std::string(1, control)), Expect::Refused};
}

// The first member of an object again, under its own name or an escaped
// spelling of it.
Mutant DuplicateMember(const Seed& seed, const TextMap& map, Layer, CRandom& random) {
  static const char* const kValues[] = {"1", "\"x\"", "null", "{}", "[]", "\"..\\\\evil.dll\"", "100001"};
  const ObjectStart& object = random.Pick(map.objects);
  std::string name = object.firstName;
  if (random.OneIn(2)) {
    const size_t at = random.Below(name.size());
    char escape[8];
    snprintf(escape, sizeof escape, random.OneIn(2) ? "\\u%04x" : "\\u%04X", static_cast<unsigned char>(name[at]));
    name = Replaced(name, at, at + 1, escape);
  }
  return {Inserted(seed.text, object.at, "\"" + name + "\":" + kValues[random.Below(7)] + ","), Expect::Refused};
}

Mutant TrailingGarbage(const Seed& seed, const TextMap&, Layer, CRandom& random) {
  static const char* const kGarbage[] = {"x",     " x",   "}",     "]", ",", ",{}", "{}",    "[]",           " 1",
                                         "\"a\"", "null", " true", "/", "#", ";",   "\r\n<", "\xEF\xBB\xBF", "\n\n--",
                                         "\x7F"};
  return {seed.text + kGarbage[random.Below(sizeof kGarbage / sizeof *kGarbage)], Expect::Refused};
}

Mutant Comment(const Seed& seed, const TextMap& map, Layer, CRandom& random) {
  static const char* const kComments[] = {"/* \xE6\xB3\xA8\xE9\x87\x8A */", "//c\n", "/**/", "// x\r\n", "/*/*/"};
  return {Inserted(seed.text, random.Pick(map.between), kComments[random.Below(5)]), Expect::Refused};
}

// The slips of hand-written JSON that lenient readers take.
Mutant SyntaxSlip(const Seed& seed, const TextMap& map, Layer, CRandom& random) {
  switch (random.Below(5)) {
    case 0: return {Inserted(seed.text, random.Pick(map.closers), random.OneIn(2) ? "," : " , "), Expect::Refused};
    case 1: {
      const StringToken& token = random.Pick(map.strings);
      std::string text = seed.text;
      text[token.begin] = '\'';
      text[token.end - 1] = '\'';
      return {text, Expect::Refused};
    }
    case 2: {
      static const char* const kNumbers[] = {"01",       "+1",        ".5",    "1.",  "-",    "1e", "0x10", "NaN",
                                             "Infinity", "-Infinity", "1_000", "- 1", "1.e5", "00", "-01"};
      const auto value = AnyValue(map, random);
      return {Replaced(seed.text, value.first, value.second, kNumbers[random.Below(15)]), Expect::Refused};
    }
    case 3: {
      static const char* const kWords[] = {"True", "nul", "undefined", "NULL", "tru", "falsey", "'x'", "x"};
      const auto value = AnyValue(map, random);
      return {Replaced(seed.text, value.first, value.second, kWords[random.Below(8)]), Expect::Refused};
    }
    default: {
      const size_t at = random.Pick(map.separators);
      return {seed.text.substr(0, at) + seed.text.substr(at + 1), Expect::Refused};
    }
  }
}

// Escapes that name no Unicode scalar value, or no escape at all.
Mutant BadEscape(const Seed& seed, const TextMap& map, Layer, CRandom& random) {
  static const char* const kEscapes[] = {"\\ud800",        "\\udbff",        "\\udc00", "\\uDFFF", "\\ud800\\u0041",
                                         "\\udc00\\ud800", "\\ud800\\ud800", "\\ud83d", "\\x41",   "\\U0041",
                                         "\\u12x4",        "\\u12G4",        "\\'",     "\\a",     "\\0",
                                         "\\u 123"};
  return {Inserted(seed.text, random.Pick(map.inString), kEscapes[random.Below(16)]), Expect::Refused};
}

// One byte order mark at the start is allowed; a second one, or one
// anywhere else, is not.
Mutant ByteOrderMark(const Seed& seed, const TextMap& map, Layer, CRandom& random) {
  const std::string bom = "\xEF\xBB\xBF";
  switch (random.Below(3)) {
    case 0: return {bom + seed.text, Expect::Baseline};
    case 1: return {bom + bom + seed.text, Expect::Refused};
    default: {
      const size_t at = random.Pick(map.between);
      return {Inserted(seed.text, at, bom), at == 0 ? Expect::Baseline : Expect::Refused};
    }
  }
}

// The sign-in's user id in every form: valid texts and numbers are kept,
// anything else is no id.
Mutant UserIdForm(const Seed& seed, const TextMap& map, Layer, CRandom& random) {
  struct Form {
    bool name;  // replaces the member's name instead of its value
    const char* json;
    bool accepted;
    const char* id;  // the id read, when the test knows its text
  };
  static const Form kForms[] = {
      {false, "\"abc-123\"", true, "abc-123"},
      {false, "\"\xE7\x94\xA8\xE6\x88\xB7\xE7\x94\xB2\"", true, "\xE7\x94\xA8\xE6\x88\xB7\xE7\x94\xB2"},
      {false, "\"\\u7528\\u6237\"", true, "\xE7\x94\xA8\xE6\x88\xB7"},
      {false, "\"\\ud83d\\ude00\"", true, "\xF0\x9F\x98\x80"},
      {false, "\"a\\/b\"", true, "a/b"},
      {false, "0", true, "0"},
      {false, "-7", true, "-7"},
      {false, "18446744073709551615", true, "18446744073709551615"},
      {false, "9007199254740993", true, "9007199254740993"},
      {false, "1.5", true, nullptr},
      {false, "1e-999", true, nullptr},
      {false, "1E2", true, nullptr},
      {false, "\"\"", false, nullptr},
      {false, "\"a;b\"", false, nullptr},
      {false, "\";\"", false, nullptr},
      {false, "\"a\\u0000b\"", false, nullptr},
      {false, "\"\\u0000\"", false, nullptr},
      {false, "\"a\\r\\nX-Evil: 1\"", false, nullptr},
      {false, "\"\\t1\"", false, nullptr},
      {false, "\"1\\n\"", false, nullptr},
      {false, "\"a\\u007f\"", false, nullptr},
      {false, "\"a\\u001b\"", false, nullptr},
      {false, "true", false, nullptr},
      {false, "false", false, nullptr},
      {false, "null", false, nullptr},
      {false, "[]", false, nullptr},
      {false, "[100001]", false, nullptr},
      {false, "{}", false, nullptr},
      {false, "{\"user_id\":1}", false, nullptr},
      {true, "\"user_ID\"", false, nullptr},
      {true, "\"userid\"", false, nullptr},
      {true, "\"user_id \"", false, nullptr},
      {true, "\"\"", false, nullptr},
      {true, "\"user\\u005fid\"", true, ""},  // the same name, escaped: the seed's id
  };
  const Form& form = kForms[random.Below(sizeof kForms / sizeof *kForms)];
  size_t begin = 0, end = 0;
  MemberValue(seed.text, map, "user_id", begin, end);
  Mutant m;
  if (form.name) {
    m.text = Replaced(seed.text, begin - 10, begin - 1, form.json);
  } else {
    m.text = Replaced(seed.text, begin, end, form.json);
  }
  m.expect = form.accepted ? Expect::Accepted : Expect::Rejected;
  if (form.accepted && form.id) {
    m.checkId = true;
    m.expectedId = *form.id ? form.id : seed.userId;
  }
  return m;
}

// The envelope's code in every form: only a number that is 10001 once its
// fraction is cut off is a success.
Mutant CodeForm(const Seed& seed, const TextMap& map, Layer, CRandom& random) {
  static const std::pair<const char*, bool> kForms[] = {
      {"10001", true},      {"10001.0", true},    {"1.0001e4", true}, {"1000100e-2", true},
      {"\"10001\"", false}, {"true", false},      {"null", false},    {"[10001]", false},
      {"{}", false},        {"10004", false},     {"-10001", false},  {"4294977297", false},
      {"1e999", false},     {"10001e999", false}, {"\"\"", false},    {"0", false},
  };
  const auto& form = kForms[random.Below(sizeof kForms / sizeof *kForms)];
  size_t begin = 0, end = 0;
  MemberValue(seed.text, map, "code", begin, end);
  const bool success = form.second && seed.reader != Reader::Refusal;
  return {Replaced(seed.text, begin, end, form.first), success ? Expect::Baseline : Expect::Rejected};
}

// ---- Listed paths.

struct PathPiece {
  const char* raw;
  bool safe;
};
const std::string kNul(1, '\0');
const PathPiece kSegments[] = {
    {"data", true},
    {"\xE5\x9C\xB0\xE5\x9B\xBE", true},
    {"\xE9\xA6\x96\xE5\xB0\x94.pak", true},
    {"Bundle.pak.1", true},
    {"a..b", true},
    {"...x", true},
    {".hidden", true},
    {"console.txt", true},
    {"nul0", true},
    {"com10.dat", true},
    {"x.nul", true},
    {"lpt", true},
    {"a b", true},
    {"con_", true},
    {"\xF0\x9F\x98\x80.png", true},
    {"..", false},
    {".", false},
    {"", false},
    {"con", false},
    {"CON", false},
    {"nul.txt", false},
    {"NuL.tar.gz", false},
    {"com1 .dat", false},
    {"COM1", false},
    {"lpt9.log", false},
    {"aux", false},
    {"prn.", false},
    {"CONIN$", false},
    {"conout$.txt", false},
    {"com\xC2\xB9", false},
    {"LPT\xC2\xB3.x", false},
    {"com0", false},
    {"a:stream", false},
    {"C:", false},
    {"c:x", false},
    {"x\ty", false},
    {"x\x1Fy", false},
    {"name.", false},
    {"name ", false},
    {"name. ", false},
    {".. ", false},
    {"... ", false},
    {" .", false},
    {"a?b", false},
    {"a*b", false},
    {"a<b", false},
    {"a>b", false},
    {"a|b", false},
    {"a\"b", false},
    {"con  ", false},
    {"nul .txt", false},
};
const char* const kPrefixes[] = {"/", "\\", "C:\\", "C:/", "\\\\?\\", "//server/share/", "\\\\.\\", "c:"};
// The forms every run tries first, raw.
const std::vector<std::string> kFixedPaths = {
    "..\\x",   "/abs",      "C:\\x",          "a/../../b",      "con",
    "nul.txt", "com1 .dat", "a:stream",       "x" + kNul + "y", "x" + kNul + "\\..\\..\\evil.dll",
    "name.",   "name ",     "sub\\name. \\a", "\\\\?\\C:\\x",   "CONOUT$",
};

// The test's own view of a listed name (UTF-8 bytes) that may be written
// under the client folder: not absolute, no drive or stream, no "." or
// ".." (also as Windows reads "... " or ". "), no name Windows would
// store differently, no device, no control or reserved character.
bool StaysInClientFolder(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  for (unsigned char c : name) {
    if (c < 0x20 || std::string(":<>\"|?*").find(static_cast<char>(c)) != std::string::npos) return false;
  }
  size_t start = 0;
  while (true) {
    const size_t end = name.find_first_of("\\/", start);
    const std::string segment = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (segment.empty() || segment.back() == '.' || segment.back() == ' ') return false;
    std::string base = segment.substr(0, segment.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    static const std::vector<std::string> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const std::string& device : kDevices) {
      if (base == device) return false;
    }
    if (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) {
      const std::string tail = base.substr(3);
      if ((tail.size() == 1 && tail[0] >= '0' && tail[0] <= '9') || tail == "\xC2\xB9" || tail == "\xC2\xB2" ||
          tail == "\xC2\xB3") {
        return false;
      }
    }
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// A "file" entry replaced by a path of safe and unsafe pieces; the list
// stays valid JSON and must be read with the path as it was written.
Mutant PathForm(const Seed& seed, const TextMap& map, Layer, CRandom& random) {
  static size_t fixed = 0;
  std::string raw;
  bool plain = true;  // only safe segments joined by one separator
  if (random.OneIn(3)) {
    raw = kFixedPaths[fixed++ % kFixedPaths.size()];
    plain = false;
  } else {
    if (random.OneIn(5)) {
      raw = kPrefixes[random.Below(sizeof kPrefixes / sizeof *kPrefixes)];
      plain = false;
    }
    const size_t segments = 1 + random.Below(4);
    const size_t count = sizeof kSegments / sizeof *kSegments;
    for (size_t i = 0; i < segments; ++i) {
      if (i) raw += random.OneIn(8) ? "\\\\" : (random.OneIn(2) ? "\\" : "/");
      const PathPiece& piece = kSegments[random.OneIn(3) ? random.Below(count) : random.Below(15)];
      plain = plain && piece.safe;
      raw += piece.raw;
      if (std::string(piece.raw).empty() || raw.find("\\\\") != std::string::npos) plain = false;
    }
    if (random.OneIn(10)) {
      raw += "\\";
      plain = false;
    }
  }
  std::vector<const StringToken*> fileValues;
  for (const StringToken& token : map.strings) {
    if (!token.isName && token.member == "file") fileValues.push_back(&token);
  }
  const size_t entry = random.Below(fileValues.size());
  Mutant m{Replaced(seed.text, fileValues[entry]->begin, fileValues[entry]->end, JsonString(raw)), Expect::Accepted};
  m.pathEntry = entry;
  m.pathRaw = raw;
  m.plainPath = plain;
  return m;
}

// ---- Mutations of the reply data (the hexadecimal text).

struct DataKind {
  const char* name;
  // The mutated data and whether the sign-in must be refused.
  std::function<std::pair<std::string, Expect>(const std::string& data, CRandom&)> make;
};

char OtherHexDigit(char digit, CRandom& random) {
  static const char kDigits[] = "0123456789abcdef";
  char other;
  do other = kDigits[random.Below(16)];
  while (other == digit || other - 32 == digit || other + 32 == digit);
  return other;
}

std::vector<DataKind> DataKinds() {
  const size_t d = kReplyBlockDigits;
  return {
      {"hex case",
       [](const std::string& data, CRandom& random) {
         std::string text = data;
         for (char& c : text) {
           if (c >= 'a' && c <= 'f' && random.OneIn(2)) c = static_cast<char>(c - 32);
         }
         return std::make_pair(text, Expect::Baseline);
       }},
      {"hex digit changed",
       [](const std::string& data, CRandom& random) {
         std::string text = data;
         const size_t at = random.Below(text.size());
         text[at] = OtherHexDigit(text[at], random);
         return std::make_pair(text, Expect::Unknown);
       }},
      {"not a hex digit",
       [](const std::string& data, CRandom& random) {
         static const std::vector<std::string> kOthers = {
             "g", "z", " ", "-", "x", std::string(1, '\0'), "\"", "\xE4\xB8\xAD", "\\"};
         const size_t at = random.Below(data.size());
         return std::make_pair(Replaced(data, at, at + 1, random.Pick(kOthers)), Expect::Unknown);
       }},
      // Fewer digits than the payload's blocks: a prefix of it, or a short
      // text of hexadecimal digits, neither of which is an object.
      {"hex cut",
       [](const std::string& data, CRandom& random) {
         return std::make_pair(data.substr(0, random.Below(data.size())), Expect::Refused);
       }},
      {"digits after the blocks",
       [](const std::string& data, CRandom& random) {
         std::string tail;
         for (size_t i = 1 + random.Below(255); i > 0; --i) tail += "0123456789abcdef"[random.Below(16)];
         return std::make_pair(data + tail, Expect::Unknown);
       }},
      {"block dropped, doubled or moved",
       [d](const std::string& data, CRandom& random) {
         const size_t blocks = data.size() / d;
         const size_t at = random.Below(blocks) * d;
         const std::string block = data.substr(at, d);
         switch (random.Below(3)) {
           case 0: return std::make_pair(Replaced(data, at, at + d, ""), Expect::Unknown);
           case 1: return std::make_pair(Inserted(data, at, block), Expect::Unknown);
           default: return std::make_pair(Replaced(data, at, at + d, "") + block, Expect::Unknown);
         }
       }},
  };
}

// ---------------------------------------------------------------------------
// The chain the workers run, and what came of it.

struct Outcome {
  bool envelopeRead = false;
  ApiEnvelope envelope;
  bool accepted = false;  // the payload taken (the sign-in, the version, the configuration, the articles)
  std::string userId;
  FileListReading listReading = FileListReading::Unreadable;
  std::vector<DownloadItem> items;
  std::vector<bool> pathTaken;
  std::vector<std::wstring> relatives;
  bool rootNullOnFailure = true;
  std::string decoded;
};

// A failed parse must leave nothing behind for a caller that ignores the
// result.
bool Parsed(const std::string& text, Json::Value& root, Outcome& outcome) {
  const bool parsed = ParseJsonText(text, root);
  if (!parsed && !root.isNull()) outcome.rootNullOnFailure = false;
  return parsed;
}

void ReadPayload(Reader reader, const std::string& payload, Outcome& outcome) {
  Json::Value root;
  switch (reader) {
    case Reader::SignIn: outcome.accepted = ReadSignInUserId(payload, outcome.userId); break;
    case Reader::Version:
      outcome.accepted = Parsed(payload, root, outcome) && root.isObject();
      ReadUpdateOffer(payload);
      break;
    case Reader::Config: {
      std::string prefix;
      outcome.accepted =
          Parsed(payload, root, outcome) && root.isObject() && JsonMemberText(root, "downloadurl_prefix", prefix);
      break;
    }
    case Reader::Articles: {
      std::vector<const Json::Value*> items;
      outcome.accepted = Parsed(payload, root, outcome) && JsonListItems(root, items);
      break;
    }
    case Reader::Refusal:
    case Reader::List: break;
  }
}

void ReadReply(Reader reader, const std::string& reply, Outcome& outcome) {
  outcome.envelopeRead = ReadApiEnvelope(reply, outcome.envelope);
  if (!outcome.envelopeRead || outcome.envelope.code != kApiSuccessCode) return;
  outcome.decoded = DecodeReplyData(outcome.envelope.data);
  ReadPayload(reader == Reader::Refusal ? Reader::SignIn : reader, outcome.decoded, outcome);
}

void ReadList(const std::string& text, Outcome& outcome) {
  outcome.listReading = ReadFileListText(text, outcome.items);
  if (outcome.listReading != FileListReading::Read) return;
  for (const DownloadItem& item : outcome.items) {
    std::wstring relative;
    outcome.pathTaken.push_back(ClientRelativePath(item.file, relative));
    outcome.relatives.push_back(relative);
  }
}

// ---------------------------------------------------------------------------
// Bookkeeping: outcomes per kind, and faults summed up with a few examples.

std::string Shown(const std::string& text, size_t most = 160) {
  std::string shown;
  for (size_t i = 0; i < text.size() && i < most; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x7F || c == '\\') {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", c);
      shown += escape;
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (text.size() > most) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

struct Tally {
  int mutants = 0, accepted = 0, refused = 0;
  double slowestMs = 0;
};

class CFindings {
 public:
  void Fault(const std::string& what, const std::string& where, const std::string& example) {
    Entry& entry = faults_[what + " [" + where + "]"];
    if (++entry.count <= 3) entry.examples += "\n    " + example;
  }
  // What the strict reading does not forbid but a reader should know.
  void Note(const std::string& what, const std::string& example) {
    Entry& entry = notes_[what];
    if (++entry.count == 1) entry.examples = example;
  }
  void Report() const {
    for (const auto& note : notes_) {
      printf("  note: %s: %d, e.g. %s\n", note.first.c_str(), note.second.count, note.second.examples.c_str());
    }
    for (const auto& fault : faults_) {
      ADD_FAILURE() << fault.first << ": " << fault.second.count << " mutants, e.g." << fault.second.examples;
    }
  }

 private:
  struct Entry {
    int count = 0;
    std::string examples;
  };
  std::map<std::string, Entry> faults_;
  std::map<std::string, Entry> notes_;
};

// The mutant being read, for the watchdog and for a crash.
std::atomic<int64_t> g_mutantStartMs{-1};
std::string g_current;
CRITICAL_SECTION g_currentLock;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SayCurrent(const char* why) {
  fprintf(stderr, "\nedge_mutation_test: %s while reading %s\n", why, g_current.c_str());
  fflush(stderr);
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  char why[64];
  snprintf(why, sizeof why, "exception 0x%08lX", exception->ExceptionRecord->ExceptionCode);
  SayCurrent(why);
  return EXCEPTION_CONTINUE_SEARCH;
}

class CWatchdog {
 public:
  CWatchdog() {
    InitializeCriticalSection(&g_currentLock);
    SetUnhandledExceptionFilter(OnCrash);
    std::set_terminate([] {
      SayCurrent("std::terminate");
      std::abort();
    });
    thread_ = std::thread([this] {
      // It looks at the clock: no event marks a reading that does not end.
      while (!stop_) {
        Sleep(100);
        const int64_t started = g_mutantStartMs;
        if (started >= 0 && NowMs() - started > kWatchdogLimitMs) {
          EnterCriticalSection(&g_currentLock);
          SayCurrent("no end after 20 s");
          ExitProcess(3);
        }
      }
    });
  }
  ~CWatchdog() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

int Rounds() {
  const char* text = getenv("ORVANE_MUTATION_ROUNDS");
  const int rounds = text ? atoi(text) : 0;
  return rounds > 0 ? rounds : kDefaultRounds;
}

// ---------------------------------------------------------------------------

class CMutationRun {
 public:
  CMutationRun() : random_(0x4F7276616E65ull), folder_(L"edge-mutation") {
    payloads_ = PayloadSeeds();
    envelopes_ = EnvelopeSeeds(payloads_);
    lists_ = ListSeeds();
    for (auto* seeds : {&payloads_, &envelopes_, &lists_}) {
      for (const Seed& seed : *seeds) maps_[&seed] = MapText(seed.text);
    }
    for (const Seed& seed : payloads_) data_[&seed] = EncodedReplyData(seed.text);
  }

  void Run(int rounds) {
    static const std::vector<Kind> kKinds = {
        {"byte flips", ByteFlips, AnySeed},
        {"truncation", Truncation, AnySeed},
        {"deep nesting, unclosed", DeepUnclosed, AnySeed},
        {"deep nesting, closed", DeepClosed, AnySeed},
        {"huge number", HugeNumber, AnySeed},
        {"long finite number", LongNumber, AnySeed},
        {"long string", LongStringValue, AnySeed},
        {"invalid UTF-8", InvalidUtf8, AnySeed},
        {"NUL byte", NulByte, AnySeed},
        {"raw control character", ControlByte, AnySeed},
        {"duplicate member", DuplicateMember, AnySeed},
        {"trailing garbage", TrailingGarbage, AnySeed},
        {"comment", Comment, AnySeed},
        {"syntax slip", SyntaxSlip, AnySeed},
        {"bad escape", BadEscape, AnySeed},
        {"byte order mark", ByteOrderMark, AnySeed},
        {"user id form", UserIdForm, SignInSeed},
        {"code form", CodeForm, EnvelopeSeed},
        {"path form", PathForm, ListSeed},
        {"path form", PathForm, ListSeed},
        {"path form", PathForm, ListSeed},
    };
    static const std::vector<DataKind> kDataKinds = DataKinds();
    for (int round = 0; round < rounds; ++round) {
      for (Layer layer : {Layer::Envelope, Layer::Payload, Layer::List}) {
        const std::vector<Seed>& seeds = layer == Layer::Envelope  ? envelopes_
                                         : layer == Layer::Payload ? payloads_
                                                                   : lists_;
        for (const Kind& kind : kKinds) {
          std::vector<const Seed*> fitting;
          for (const Seed& seed : seeds) {
            if (kind.fits(seed, layer)) fitting.push_back(&seed);
          }
          if (fitting.empty()) continue;
          const Seed& seed = *random_.Pick(fitting);
          // Each mutant draws from its own generator, so the mutants that
          // follow do not depend on how many draws this one took.
          CRandom own(random_.Next());
          One(layer, kind.name, seed, kind.make(seed, maps_[&seed], layer, own));
        }
      }
      for (const DataKind& kind : kDataKinds) {
        const Seed& seed = payloads_[random_.Below(payloads_.size())];
        CRandom own(random_.Next());
        const auto made = kind.make(data_[&seed], own);
        OneData(kind.name, seed, made.first, made.second);
      }
      // Over the block limit, a few times a run: each is a second of work
      // for a decoder without the limit.
      if (round % 20 == 0) {
        const Seed& seed = payloads_[random_.Below(payloads_.size())];
        OneData("over the block limit", seed, OverLimitData(seed), Expect::Refused);
      }
    }
  }

  void Report() {
    int total = 0;
    printf("mutants per layer and kind: count, accepted, refused, slowest ms\n");
    for (const auto& entry : tallies_) {
      const Tally& tally = entry.second;
      total += tally.mutants;
      printf("  %-9s %-32s %6d %6d %6d %8.1f\n", entry.first.first.c_str(), entry.first.second.c_str(), tally.mutants,
             tally.accepted, tally.refused, tally.slowestMs);
    }
    printf("%d mutants in all\n", total);
    findings_.Report();
    fflush(stdout);
  }

 private:
  // An envelope the test writes around a payload, or around data.
  void One(Layer layer, const char* kind, const Seed& seed, const Mutant& m) {
    const std::string where = std::string(kLayerNames[static_cast<int>(layer)]) + "/" + kind + "/" + seed.name;
    std::string reply;
    if (layer == Layer::Payload) reply = Envelope(EncodedReplyData(m.text));
    Outcome outcome;
    const bool finished = Timed(where, m.text, [&] {
      if (layer == Layer::List) {
        ReadList(m.text, outcome);
      } else {
        ReadReply(seed.reader, layer == Layer::Payload ? reply : m.text, outcome);
      }
    });
    if (!finished) return;
    const bool accepted = layer == Layer::List ? outcome.listReading == FileListReading::Read : outcome.accepted;
    Count(kLayerNames[static_cast<int>(layer)], kind, accepted);
    const std::string example = Shown(m.text);
    if (!outcome.rootNullOnFailure) findings_.Fault("a failed parse left a value behind", where, example);
    if (layer == Layer::List) {
      CheckList(seed, m, outcome, where, example);
    } else {
      CheckReply(layer, seed, m, outcome, where, example);
    }
  }

  void OneData(const char* kind, const Seed& seed, const std::string& data, Expect expect) {
    const std::string where = std::string("data/") + kind + "/" + seed.name;
    const std::string reply = Envelope(data);
    Outcome outcome;
    if (!Timed(where, data, [&] { ReadReply(seed.reader, reply, outcome); })) return;
    Count("data", kind, outcome.accepted);
    const std::string example = Shown(data, 80);
    // Data over the block limit may be refused with its envelope.
    if (!outcome.envelopeRead && expect != Expect::Refused)
      findings_.Fault("a valid envelope was refused", where, example);
    if (seed.reader == Reader::SignIn) CheckUserId(outcome, where, example);
    if (expect == Expect::Refused && outcome.accepted)
      findings_.Fault("accepted data that must be refused", where, example);
    if (expect == Expect::Baseline && (!outcome.accepted || outcome.userId != seed.userId)) {
      findings_.Fault("equivalent data not read as the original", where, example);
    }
    if (expect == Expect::Unknown && outcome.accepted && outcome.decoded != seed.text) {
      findings_.Note(std::string("data/") + kind + ": damaged data decoded to another payload that was taken",
                     seed.name + ": " + Shown(outcome.decoded, 400));
      if (seed.reader == Reader::SignIn && outcome.userId != seed.userId) {
        findings_.Note(std::string("data/") + kind + ": damaged data signed in as another id", Shown(outcome.userId));
      }
    }
  }

  // Runs the chain, timed and with exceptions caught.
  bool Timed(const std::string& where, const std::string& text, const std::function<void()>& read) {
    EnterCriticalSection(&g_currentLock);
    g_current = where + ": " + Shown(text);
    LeaveCriticalSection(&g_currentLock);
    const auto started = std::chrono::steady_clock::now();
    g_mutantStartMs = NowMs();
    bool finished = true;
    try {
      read();
    } catch (const std::exception& error) {
      findings_.Fault(std::string("exception out of the chain: ") + error.what(), where, Shown(text));
      finished = false;
    } catch (...) {
      findings_.Fault("exception out of the chain", where, Shown(text));
      finished = false;
    }
    g_mutantStartMs = -1;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (ms > kMutantLimitMs) {
      findings_.Fault("slower than " + std::to_string(static_cast<int>(kMutantLimitMs / 1000)) + " s", where,
                      std::to_string(ms) + " ms: " + Shown(text));
    }
    lastMs_ = ms;
    return finished;
  }

  void Count(const std::string& layer, const std::string& kind, bool accepted) {
    Tally& tally = tallies_[{layer, kind}];
    ++tally.mutants;
    ++(accepted ? tally.accepted : tally.refused);
    if (lastMs_ > tally.slowestMs) tally.slowestMs = lastMs_;
  }

  // Whatever else happened, a sign-in keeps only an id it can send.
  void CheckUserId(const Outcome& outcome, const std::string& where, const std::string& example) {
    if (!outcome.accepted) return;
    bool usable = !outcome.userId.empty();
    for (unsigned char c : outcome.userId) usable = usable && c >= 0x20 && c != 0x7F && c != ';';
    if (!usable)
      findings_.Fault("a sign-in kept an id it cannot send", where, example + " -> " + Shown(outcome.userId));
  }

  void CheckReply(Layer layer, const Seed& seed, const Mutant& m, const Outcome& outcome, const std::string& where,
                  const std::string& example) {
    if (seed.reader == Reader::SignIn || seed.reader == Reader::Refusal) CheckUserId(outcome, where, example);
    const bool seedAccepted = seed.reader != Reader::Refusal;
    switch (m.expect) {
      case Expect::Unknown: break;
      case Expect::Refused:
        // A broken envelope is no envelope; a broken payload is not taken.
        if (layer == Layer::Envelope && outcome.envelopeRead)
          findings_.Fault("a broken envelope was read", where, example);
        if (outcome.accepted) findings_.Fault("a broken payload was taken", where, example);
        break;
      case Expect::Baseline:
      case Expect::Accepted: {
        const bool wanted = m.expect == Expect::Accepted || seedAccepted;
        const bool overLimit =
            layer == Layer::Payload && (m.text.size() + kReplyChunkBytes - 1) / kReplyChunkBytes > kMaxReplyDataBlocks;
        if (overLimit) {
          if (outcome.accepted) findings_.Fault("a payload over the block limit was taken", where, example);
        } else if (outcome.accepted != wanted) {
          findings_.Fault(wanted ? "a valid reply was refused" : "a refusal was taken", where, example);
        } else if (wanted && seed.reader == Reader::SignIn) {
          const std::string& id = m.checkId ? m.expectedId : seed.userId;
          if ((m.checkId || m.expect == Expect::Baseline) && outcome.userId != id) {
            findings_.Fault("a sign-in read another id", where, example + " -> " + Shown(outcome.userId));
          }
        }
        if (m.checkMessage && (!outcome.envelopeRead || outcome.envelope.message != m.message)) {
          findings_.Fault("a refusal's message was not read as written", where, example);
        }
        if (layer == Layer::Envelope && !outcome.envelopeRead) {
          findings_.Fault("a valid envelope was refused", where, example);
        }
        break;
      }
      case Expect::Rejected:
        if (outcome.accepted) findings_.Fault("a payload without a usable id or code was taken", where, example);
        break;
    }
  }

  void CheckList(const Seed& seed, const Mutant& m, const Outcome& outcome, const std::string& where,
                 const std::string& example) {
    const bool read = outcome.listReading == FileListReading::Read;
    if (!read && !outcome.items.empty()) findings_.Fault("a refused list left items", where, example);
    // The list as the strict reader sees it decides; a list it refuses is never taken.
    Json::Value root;
    const bool strict = ParseJsonText(m.text, root);
    if (!strict && read) findings_.Fault("a list the strict reader refuses was read", where, example);
    switch (m.expect) {
      case Expect::Refused:
        if (read) findings_.Fault("a broken list was read", where, example);
        break;
      case Expect::Baseline:
      case Expect::Accepted: {
        std::vector<std::string> files = seed.files;
        if (m.pathEntry != SIZE_MAX) files[m.pathEntry] = m.pathRaw;
        std::vector<std::string> read_files;
        for (const DownloadItem& item : outcome.items) read_files.push_back(item.file);
        if (!read) {
          findings_.Fault("a valid list was not read", where, example);
        } else if (read_files != files) {
          findings_.Fault("a valid list was read with other files", where, example);
        }
        if (m.plainPath && read && !outcome.pathTaken[m.pathEntry]) {
          findings_.Fault("a plain path was refused", where, Shown(m.pathRaw));
        }
        break;
      }
      default: break;
    }
    for (size_t i = 0; i < outcome.items.size() && read; ++i) {
      if (!outcome.pathTaken[i]) continue;
      const std::string& name = outcome.items[i].file;
      if (!StaysInClientFolder(name) || !StaysInClientFolder(WideToUtf8(outcome.relatives[i])) ||
          outcome.relatives[i] != Utf8ToWide(name)) {
        findings_.Fault("a listed path that leaves the client folder or names a device was taken", where, Shown(name));
      }
    }
    // The list's local copy reads as its text does, zero bytes and all.
    if (m.text.find('\0') != std::string::npos || m.expect == Expect::Refused) {
      const std::wstring path = folder_ / L"filelist.json";
      WriteTestFile(path, m.text);
      std::vector<DownloadItem> items;
      if (ReadFileListFile(path, items) != outcome.listReading || items.size() != outcome.items.size()) {
        findings_.Fault("the list's file read otherwise than its text", where, example);
      }
    }
  }

  const std::string& OverLimitData(const Seed& seed) {
    std::string& data = overLimit_[&seed];
    if (data.empty()) {
      // A valid payload of one block more than the limit allows.
      const TextMap& map = maps_[&seed];
      const StringToken token = FreeValues(seed, map).front();
      const size_t length = kMaxReplyDataBlocks * kReplyChunkBytes + 1;
      const std::string payload = Replaced(seed.text, token.begin, token.end, "\"" + std::string(length, 'p') + "\"");
      data = EncodedReplyData(payload);
    }
    return data;
  }

  CRandom random_;
  CTestFolder folder_;
  std::vector<Seed> payloads_, envelopes_, lists_;
  std::map<const Seed*, TextMap> maps_;
  std::map<const Seed*, std::string> data_;
  std::map<const Seed*, std::string> overLimit_;
  std::map<std::pair<std::string, std::string>, Tally> tallies_;
  CFindings findings_;
  double lastMs_ = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point started) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

const char* ReadingName(FileListReading reading) {
  static const char* const kNames[] = {"Read", "Unreadable", "TooLarge", "NotJson", "NotList"};
  return kNames[static_cast<int>(reading)];
}

// The byte limit is the list's only bound, so the densest list under it
// must neither hold the worker for long nor take most of a 32-bit address
// space (other threads allocate meanwhile). Whether it is taken is the
// reader's choice. Runs first, so the peak before it is this program's own.
TEST(EdgeMutation, TheDensestListUnderTheByteLimitStaysWithinBounds) {
  std::string text;
  text.reserve(kMaxFileListBytes);
  text = "[";
  while (text.size() + 3 <= kMaxFileListBytes) text += "{},";
  text.back() = ']';
  const size_t before = PeakWorkingSet();
  std::vector<DownloadItem> items;
  const auto started = std::chrono::steady_clock::now();
  const FileListReading reading = ReadFileListText(text, items);
  const double seconds = SecondsSince(started);
  const size_t grownMiB = (PeakWorkingSet() - before) >> 20;
  printf("%zu bytes of empty entries: %s, %zu items, %.1f s, peak grew by %zu MiB\n", text.size(), ReadingName(reading),
         items.size(), seconds, grownMiB);
  EXPECT_LT(seconds, 20.0);
  EXPECT_LT(grownMiB, 512u);
}

// A list of real size, for the bounds above: 200,000 files in about 15 MB.
TEST(EdgeMutation, AListOfRealSizeIsRead) {
  std::string text = "[";
  const size_t files = 200000;
  for (size_t i = 0; i < files; ++i) {
    text += "{\"file\":\"data\\\\\xE5\x9C\xB0\xE5\x9B\xBE\\\\" + std::to_string(i % 97) + "\\\\asset_" +
            std::to_string(i) + ".pak\",\"md5\":\"0cc175b9c0f1b6a831c399e269772661\"},";
  }
  text.back() = ']';
  std::vector<DownloadItem> items;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadFileListText(text, items), FileListReading::Read);
  const double seconds = SecondsSince(started);
  printf("%zu files in %zu bytes read in %.1f s\n", items.size(), text.size(), seconds);
  ASSERT_EQ(items.size(), files);
  EXPECT_EQ(items.back().file, "data\\\xE5\x9C\xB0\xE5\x9B\xBE\\" + std::to_string((files - 1) % 97) + "\\asset_" +
                                   std::to_string(files - 1) + ".pak");
  EXPECT_LT(seconds, 20.0);
}

// The longest numbers the limits let through, in a reply and in a list:
// read or refused, but soon.
TEST(EdgeMutation, LongNumbersAreReadInBoundedTime) {
  const std::string reply =
      "{\"code\":10004,\"message\":\"x\",\"n\":0." + std::string(kMaxApiReplyBytes - 64, '3') + "}";
  ApiEnvelope envelope;
  auto started = std::chrono::steady_clock::now();
  ReadApiEnvelope(reply, envelope);
  const double replySeconds = SecondsSince(started);
  const std::string list = "[{\"file\":\"a.pak\",\"md5\":\"\",\"size\":0." + std::string(300000, '3') + "}]";
  std::vector<DownloadItem> items;
  started = std::chrono::steady_clock::now();
  const FileListReading reading = ReadFileListText(list, items);
  const double listSeconds = SecondsSince(started);
  printf("a reply of %zu bytes with one number: %.2f s; a list with a number of 300,000 digits: %s, %.2f s\n",
         reply.size(), replySeconds, ReadingName(reading), listSeconds);
  EXPECT_LT(replySeconds, kMutantLimitMs / 1000);
  EXPECT_LT(listSeconds, kMutantLimitMs / 1000);
  if (reading == FileListReading::Read) {
    EXPECT_EQ(items.at(0).file, "a.pak");
  }
}

// The seeds themselves must read as the test says, or nothing the
// mutations show means anything.
TEST(EdgeMutation, SeedsReadAsTheTestKnowsThem) {
  for (const Seed& seed : PayloadSeeds()) {
    SCOPED_TRACE(seed.name);
    Outcome outcome;
    ReadReply(seed.reader, Envelope(EncodedReplyData(seed.text)), outcome);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.decoded, seed.text);
    EXPECT_EQ(outcome.userId, seed.userId);
  }
  for (const Seed& seed : ListSeeds()) {
    SCOPED_TRACE(seed.name);
    Outcome outcome;
    ReadList(seed.text, outcome);
    ASSERT_EQ(outcome.listReading, FileListReading::Read);
    ASSERT_EQ(outcome.items.size(), seed.files.size());
    for (size_t i = 0; i < seed.files.size(); ++i) {
      EXPECT_EQ(outcome.items[i].file, seed.files[i]);
      EXPECT_TRUE(outcome.pathTaken[i]) << seed.files[i];
      EXPECT_TRUE(StaysInClientFolder(seed.files[i])) << seed.files[i];
    }
  }
  Outcome refusal;
  ReadReply(Reader::Refusal, EnvelopeSeeds({}).back().text, refusal);
  EXPECT_TRUE(refusal.envelopeRead);
  EXPECT_EQ(refusal.envelope.code, 10004);
  EXPECT_EQ(refusal.envelope.message,
            "\xE9\xAA\x8C\xE8\xAF\x81\xE7\xA0\x81\xE9\x94\x99\xE8\xAF\xAF\xE6\x88\x96\xE5\xB7"
            "\xB2\xE5\xA4\xB1\xE6\x95\x88");
  // The test's own path view refuses what it is meant to.
  for (const PathPiece& piece : kSegments) EXPECT_EQ(StaysInClientFolder(piece.raw), piece.safe) << piece.raw;
  for (const std::string& path : kFixedPaths) EXPECT_FALSE(StaysInClientFolder(path)) << Shown(path);
}

TEST(EdgeMutation, EveryMutantIsReadSafelyAndAsItsKindRequires) {
  CWatchdog watchdog;
  CMutationRun run;
  const int rounds = Rounds();
  const auto started = std::chrono::steady_clock::now();
  run.Run(rounds);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  printf("%d rounds in %.1f s\n", rounds, seconds);
  run.Report();
}

}  // namespace
