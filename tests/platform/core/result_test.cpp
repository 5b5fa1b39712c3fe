#include "platform/core/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace platform {
namespace {

Result<int> ParsePositive(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return Fail("\"" + text + "\" is not a positive number");
    return std::stoi(text);
}

Result<> CheckAll(const std::vector<std::string>& texts) {
    Result<> all;
    for (const std::string& t : texts) all.Take(ParsePositive(t));
    return all;
}

Result<std::string> Describe(const std::string& text) {
    Result<int> n = ParsePositive(text);
    if (!n) return std::move(n).TakeFailure();
    return "number " + std::to_string(*n);
}

TEST(Result, CarriesAValueOrTheErrorsThatSayWhy) {
    Result<int> good = ParsePositive("42");
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 42);
    EXPECT_EQ(good.error(), "");
    EXPECT_TRUE(good.errors().empty());

    Result<int> bad = ParsePositive("4x");
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error(), "\"4x\" is not a positive number");
    EXPECT_EQ(bad.value_or(-1), -1);

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);  // move-only values work
    ASSERT_TRUE(owned);
    std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 5);
}

TEST(Result, ChecksCollectEveryFaultAndFailuresPassOnUnchanged) {
    EXPECT_TRUE(CheckAll({"1", "2"}));
    Result<> r = CheckAll({"1", "a", "", "3"});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.errors().size(), 2u);
    EXPECT_EQ(r.Message(), "\"a\" is not a positive number\n\"\" is not a positive number");
    EXPECT_EQ(r.Message("; "), "\"a\" is not a positive number; \"\" is not a positive number");

    EXPECT_EQ(*Describe("7"), "number 7");
    EXPECT_EQ(Describe("x").error(), "\"x\" is not a positive number");

    // A failure built from no messages still fails and says so.
    Result<> empty = Fail(std::vector<std::string>{});
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.error(), "failed");
    EXPECT_TRUE(Ok());
}

}  // namespace
}  // namespace platform
