/*
 * Checks that a sent SDK event becomes one line of JSON in analytics.jsonl and is also logged. The
 * tests call Send and then read the file back, once as exact text and otherwise by parsing it. An
 * injected write fault shows that a failed event leaves the lines around it whole.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "TempDataFolder.h"
#include "engine/core/Log.h"
#include "engine/platform/Sdk.h"

using engine::LogCapture;
using engine::LogLevel;
namespace sdk = engine::sdk;

namespace {

class SdkTest : public tr::test::TempDataFolder {
protected:
    // A missing file gives an empty list. getline also returns a last line without a newline, so a
    // torn record would show up in the count.
    std::vector<std::string> Lines() {
        std::ifstream in(folder / "analytics.jsonl");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

}  // namespace

TEST_F(SdkTest, EachCallIsOneJsonLineWithFieldsInOrder) {
    LogCapture log;
    // The value's type decides its form: the float 1250.f is written as 1250.0, while the int64_t
    // 1250 in the next call stays 1250.
    ASSERT_TRUE(sdk::Send("publisher", "GameFinished", {{"levelComplete", true}, {"score", 1250.f}, {"levelNumber", "level_5"}}));
    ASSERT_TRUE(sdk::Send("analytics", "Progression", {{"status", "Complete"}, {"name", "game"}, {"score", int64_t{1250}},
                                                       {"ratio", 0.1f}, {"extra", nullptr}}));
    ASSERT_TRUE(sdk::Send("social", "Init"));

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // The raw text is compared because parsed JSON objects would compare equal whatever the order
    // of their fields.
    EXPECT_EQ(lines[0],
              R"({"sdk":"publisher","event":"GameFinished","fields":{"levelComplete":true,"score":1250.0,"levelNumber":"level_5"}})");
    EXPECT_EQ(lines[1],
              R"({"sdk":"analytics","event":"Progression","fields":{"status":"Complete","name":"game","score":1250,"ratio":0.1,"extra":null}})");
    EXPECT_EQ(lines[2], R"({"sdk":"social","event":"Init","fields":{}})");
    EXPECT_EQ(log.Count(LogLevel::INFO, "GameFinished"), 1);
    EXPECT_EQ(log.Count(LogLevel::INFO, "\"sdk\":\"social\""), 1);
}

TEST_F(SdkTest, TextsAreEscapedSoEveryLineStaysOneRecord) {
    // A raw newline in the event or a field would split the record in two. The bytes ff fe are not
    // valid UTF-8 and must still leave a line that parses.
    ASSERT_TRUE(sdk::Send("publisher", "Odd\nEvent", {{"text", "a\"b\nc"}, {"bad", std::string("\xff\xfe")}}));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    nlohmann::json j = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(j["event"], "Odd\nEvent");
    EXPECT_EQ(j["fields"]["text"], "a\"b\nc");
}

TEST_F(SdkTest, FailedAppendIsLoggedAndLosesNoEarlierLine) {
    ASSERT_TRUE(sdk::Send("publisher", "GameStarted", {{"levelNumber", "level_1"}}));
    // The write fails after 10 bytes, part way through the record. Those bytes must not remain, or
    // the level_3 record would follow a fragment and the count would not be 2.
    engine::Storage::InjectFaults({.failWriteAfterBytes = 10});
    LogCapture log;
    EXPECT_FALSE(sdk::Send("publisher", "GameStarted", {{"levelNumber", "level_2"}}));
    engine::Storage::ClearFaults();
    EXPECT_EQ(log.Count(LogLevel::ERROR, "GameStarted"), 1);
    ASSERT_TRUE(sdk::Send("publisher", "GameStarted", {{"levelNumber", "level_3"}}));

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["fields"]["levelNumber"], "level_1");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["fields"]["levelNumber"], "level_3");
}
