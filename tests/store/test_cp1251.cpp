// Code page 1251 <-> UTF-8 at the file boundary.
#include <gtest/gtest.h>

#include <string>

#include "store/cp1251.h"

namespace tess {
namespace {

TEST(Cp1251, EveryByteSurvivesDecodeAndEncode) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = DecodeCp1251(all);
  EXPECT_TRUE(CanEncodeCp1251(utf8));
  EXPECT_EQ(EncodeCp1251(utf8), all);
}

TEST(Cp1251, DecodesLettersSignsAndTheUndefinedByte) {
  EXPECT_EQ(DecodeCp1251("\xC0\xDF\xE0\xFF\xA8\xB8\xB9\x88\xAB\xBB\xA5\xB4"), "АЯаяЁё№€«»Ґґ");
  // 0x98 has no character in the code page; it stays a byte of its own.
  EXPECT_EQ(DecodeCp1251("a\x98z"), "a\u0098z");
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  struct Case {
    std::string utf8, bytes;
  };
  const Case cases[] = {
      {"日本", "??"},           // not in the code page
      {"\u0081", "?"},          // a C1 control other than U+0098
      {"a\xFFz", "a?z"},        // not UTF-8 at all
      {"\xD0", "?"},            // a sequence cut short
      {"\xC0\x80", "??"},       // overlong form of NUL
      {"\xED\xA0\x80", "???"},  // a surrogate
      {"\U0001F600!", "?!"},    // beyond the basic plane
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(CanEncodeCp1251(c.utf8)) << c.bytes;
    EXPECT_EQ(EncodeCp1251(c.utf8), c.bytes);
  }
  EXPECT_TRUE(CanEncodeCp1251("Узор №5 — «ёлка»"));
}

}  // namespace
}  // namespace tess
