#include "sim/event_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/temp_dir.h"

namespace sim {
namespace {

TEST(EventLogTest, EscapesStrings) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"plain /dev/pts/3", "\"plain /dev/pts/3\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir", "\"C:\\\\dir\""},
      {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {std::string("nul\0", 4), "\"nul\\u0000\""},
      {"\xED\x95\x9C", "\"\xED\x95\x9C\""},  // UTF-8 passes through
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json);
}

TEST(EventLogTest, WritesOneObjectPerLine) {
  testing_support::TempDir dir;
  EventLog log;
  ASSERT_TRUE(log.Open(dir / "events.jsonl"));
  const uint8_t command[] = {0x1D, 0x49, 0xA4};
  log.Write(Event(7, "command").Text("hex", Hex(command, sizeof command)));
  log.Write(Event(12, "frame")
                .Number("mode", 100)
                .Number("length", 327680)
                .Flag("checksum_ok", false)
                .Text("saved", "/tmp/a \"b\"/frame-1.bin"));
  std::ifstream file(dir / "events.jsonl");
  std::stringstream text;
  text << file.rdbuf();  // readable before Close: every line is flushed
  EXPECT_EQ(text.str(),
            "{\"t\":7,\"event\":\"command\",\"hex\":\"1d49a4\"}\n"
            "{\"t\":12,\"event\":\"frame\",\"mode\":100,\"length\":327680,\"checksum_ok\":false,"
            "\"saved\":\"/tmp/a \\\"b\\\"/frame-1.bin\"}\n");
}

}  // namespace
}  // namespace sim
