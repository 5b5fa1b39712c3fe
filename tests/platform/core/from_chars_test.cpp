// The web build reads and writes floating-point text with the portable forms; here they must
// agree with the standard library's on the same inputs (where, on the desktop, both exist).
#include "platform/core/from_chars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

// Both readers get the same characters and start from -7, a value that is not in the input list,
// so a reader that reports success without storing anything is caught. Error code and stopping
// place are compared for every text, but the value only where the standard reader succeeded,
// because a failed from_chars leaves its target unchanged.
template <class F>
void ExpectSameRead(const std::string& text) {
    const char* b = text.data();
    const char* e = b + text.size();
    F want = F(-7), got = F(-7);
    auto w = std::from_chars(b, e, want);
    auto g = detail::PortableFromChars(b, e, got);
    EXPECT_EQ(static_cast<int>(g.ec), static_cast<int>(w.ec)) << '"' << text << '"';
    EXPECT_EQ(g.ptr - b, w.ptr - b) << '"' << text << '"';
    if (w.ec == std::errc()) {
        // NaN is not equal to itself, so EXPECT_EQ would fail even when both readers agree.
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got)) << text;
        else
            EXPECT_EQ(got, want) << '"' << text << '"';
        // -0.0 == 0.0 holds, so only the sign bit shows that "-0" lost its minus.
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << '"' << text << '"';
    }
}

TEST(FloatFromChars, ReadsWhatTheStandardOneReadsAndStopsWhereItStops) {
    // Many entries test the stopping place: "1e" reads as 1 and stops before the e, and "0x1A"
    // reads as 0 and stops at the x. "+1" and " 1" are refused, since from_chars skips neither a
    // plus sign nor white space.
    for (const char* t : {"0",
                          "-0",
                          "1",
                          "-1.5",
                          "0.1",
                          ".5",
                          "5.",
                          "1e3",
                          "1E-3",
                          "2.5e+10",
                          "1e",
                          "1e+",
                          "12abc",
                          "3.14,2",
                          "inf",
                          "-inf",
                          "nan",
                          "infinity",
                          "1e400",
                          "-1e400",
                          "1e-400",
                          "+1",
                          " 1",
                          "",
                          "-",
                          ".",
                          "e5",
                          "0x1A",
                          "-0x1",
                          "123456789012345678901234567890",
                          "0.30000000000000004",
                          "1.17549435e-38",
                          "3.4028235e38"}) {
        SCOPED_TRACE(t);
        ExpectSameRead<double>(t);
        ExpectSameRead<float>(t);
    }
}

// The portable text is read back with the standard reader, so a fault shared by the portable
// reader and writer cannot cancel out.
template <class F>
void ExpectShortestRoundTrip(F v) {
    char want[64], got[64];
    auto w = std::to_chars(want, want + sizeof want, v);
    auto g = detail::PortableToChars(got, got + sizeof got, v);
    ASSERT_EQ(g.ec, std::errc());
    F back{};
    std::string text(got, g.ptr);
    ASSERT_EQ(std::from_chars(got, g.ptr, back).ec, std::errc()) << text;
    EXPECT_EQ(back, v) << text;
    // As few significant digits as the standard's shortest form (the layout may differ: 1e+05).
    auto digits = [](const char* b, const char* e) {
        // Counts from the first nonzero digit up to the exponent: 0.001 and 1e+05 both give 1,
        // while 100000 gives 6.
        int n = 0;
        bool lead = true;
        for (const char* p = b; p != e && *p != 'e'; ++p) {
            if (*p < '0' || *p > '9') continue;
            if (lead && *p == '0') continue;
            lead = false;
            ++n;
        }
        return n;
    };
    // Zero has no nonzero digit and counts as 0, so the limit is raised to at least one.
    EXPECT_LE(digits(got, g.ptr), std::max(1, digits(want, w.ptr)))
        << text << " vs " << std::string(want, w.ptr);
}

TEST(FloatToChars, WritesTheFewestDigitsThatReadBack) {
    for (double v :
         {0.0, 1.0, -0.5, 0.1, 2.5, 1.0 / 3.0, 1e21, 1e-7, 123456.789, 0.30000000000000004,
          std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()})
        ExpectShortestRoundTrip(v);
    for (float v : {0.0f, 30.0f, -1.25f, 0.1f, 1.0f / 3.0f, 16777216.0f, 1e-7f,
                    std::numeric_limits<float>::max()})
        ExpectShortestRoundTrip(v);
    // Three characters cannot hold a third written to full precision, so the writer must report
    // the short buffer.
    char small[3];
    EXPECT_EQ(detail::PortableToChars(small, small + sizeof small, 1.0 / 3.0).ec,
              std::errc::value_too_large);
}

}  // namespace
}  // namespace platform
