#include <gtest/gtest.h>

#include "common/Clock.h"
#include "common/Currency.h"
#include "common/DateTime.h"
#include "common/Win1252.h"

using namespace zelt;

TEST(DateTime, DayZeroAndKnownDays) {
  EXPECT_EQ(TDateTime::EncodeDate(1899, 12, 30).Value, 0.0);
  EXPECT_EQ(TDateTime::EncodeDate(2024, 5, 2).Value, 45414.0);
  EXPECT_EQ(TDateTime::EncodeDate(1899, 12, 29).Value, -1.0);
  const auto t = TDateTime::EncodeDateTime(2024, 5, 2, 15, 52, 7);
  EXPECT_EQ(t.Format("yyyy-mm-dd hh:nn:ss"), "2024-05-02 15:52:07");
  EXPECT_EQ(t.DatePart().Format("dd/mm/yyyy"), "02/05/2024");
  EXPECT_TRUE(TDateTime(0.75).IsZeroDate());
  EXPECT_FALSE(TDateTime(1.0).IsZeroDate());
}

TEST(DateTime, TimeRoundsToMillisecondWithoutLosingTheDay) {
  const auto t = TDateTime::EncodeDateTime(2023, 12, 31, 23, 59, 59, 999);
  EXPECT_EQ(t.Format("yyyy-mm-dd hh:nn:ss.zzz"), "2023-12-31 23:59:59.999");
}

TEST(Clock, FixedInTests) {
  Clock::SetFixed(TDateTime::EncodeDateTime(2024, 5, 2, 8, 0, 0));
  EXPECT_EQ(Clock::Today(), TDateTime::EncodeDate(2024, 5, 2));
  Clock::SetFixed(std::nullopt);
  EXPECT_GT(Clock::Now().Value, TDateTime::EncodeDate(2020, 1, 1).Value);
}

TEST(Currency, ParseAndFormat) {
  struct Case { const char* in; const char* two; const char* four; };
  const Case cases[] = {
      {"1234.5", "1234.50", "1234.5000"}, {"1234,505", "1234.51", "1234.5050"}, {"-0.005", "-0.01", "-0.0050"},
      {"0.004", "0.00", "0.0040"},        {" 7 ", "7.00", "7.0000"},           {"0.00005", "0.00", "0.0001"},
      // The whole range of the raw count.
      {"900000000000000.00", "900000000000000.00", "900000000000000.0000"},
      {"-922337203685477.5807", "-922337203685477.58", "-922337203685477.5807"},
  };
  for (const auto& c : cases) {
    auto v = Currency::Parse(c.in);
    ASSERT_TRUE(v) << c.in;
    EXPECT_EQ(v->Format(2), c.two) << c.in;
    EXPECT_EQ(v->Format(4), c.four) << c.in;
  }
  for (const char* bad : {"", " ", "abc", "1.2.3", "1e5", "-", "922337203685477.5808", "1000000000000000"}) EXPECT_FALSE(Currency::Parse(bad)) << bad;
}

TEST(Currency, SumsStayExact) {
  Currency sum;
  for (int i = 0; i < 1000; ++i) sum += *Currency::Parse("0.10");
  EXPECT_EQ(sum, Currency::FromUnits(100));
  EXPECT_EQ(Currency::FromDouble(0.1 + 0.2).Format(4), "0.3000");
}

TEST(Win1252, RoundTripAndUnmappable) {
  const std::string utf8 = "Açaí € Nº 5";
  const std::string w = Utf8ToWin1252(utf8);
  EXPECT_EQ(w, "A\xE7\x61\xED \x80 N\xBA 5");
  EXPECT_EQ(Win1252ToUtf8(w), utf8);
  EXPECT_EQ(Utf8ToWin1252("日本"), "??");
  EXPECT_EQ(Utf8ToWin1252("a\xFF" "b"), "a?b");
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_FALSE(IsValidUtf8("\xC3"));
}
