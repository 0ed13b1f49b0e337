/*
 * Checks which address texts the parser accepts and how the models react to bad input: the address
 * control keeps its value, while the list drops its selection.
 */
#include "ui/controls.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseIpAddress, AcceptsOnlyFourDecimalFields) {
  struct Case {
    const char* text;
    std::optional<uint32_t> address;
  };
  // The first field lands in the top byte: 127, 168, 0, 10 become 7F, A8, 00, 0A. The rejected
  // rows cover range, field count, empty fields, a leading zero, blanks, a sign and letters.
  const Case cases[] = {
      {"127.168.0.10", 0x7FA8000Au},
      {"0.0.0.0", 0u},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"127.0.0.50", 0x7F000032u},
      {"256.0.0.1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1.2.3.", std::nullopt},
      {".1.2.3", std::nullopt},
      {"1..2.3", std::nullopt},
      {"01.2.3.4", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {" 1.2.3.4", std::nullopt},
      {"+1.2.3.4", std::nullopt},
      {"1.2.3.1000", std::nullopt},
      {"a.b.c.d", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIpAddress(c.text), c.address) << c.text;
}

TEST(IpAddressCtrl, KeepsItsAddressWhenTextIsRejected) {
  IpAddressCtrl control;
  EXPECT_TRUE(control.SetText("127.1.2.3"));
  EXPECT_FALSE(control.SetText("127.1.2"));
  EXPECT_EQ(control.GetText(), "127.1.2.3");
}

TEST(ComboBox, SelectionOutsideTheListClearsIt) {
  ComboBox list;
  list.AddString("A");
  list.AddString("B");
  EXPECT_EQ(list.SetCurSel(1), 1);
  EXPECT_EQ(list.GetText(), "B");
  // With two entries, 2 is the first index past the end.
  EXPECT_EQ(list.SetCurSel(2), -1);
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.GetText(), "");
  EXPECT_EQ(list.FindStringExact("A"), 0);
  EXPECT_EQ(list.FindStringExact("a"), -1);
}

}  // namespace
