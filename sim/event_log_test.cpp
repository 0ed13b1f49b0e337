/*
 * Writes two events with fixed times to a file in a temporary directory and compares its whole
 * text, which pins the field order, the form of numbers and flags and the escaping of quotes.
 */
#include "sim/event_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/temp_dir.h"
#include "util/text.h"

namespace sim {
namespace {

TEST(EventLogTest, WritesOneObjectPerLine) {
  testing_support::TempDir dir;
  EventLog log;
  ASSERT_TRUE(log.Open(dir / "events.jsonl"));
  // The byte above 0x7F shows that hex text keeps two digits a byte, without sign extension.
  const uint8_t command[] = {0x1D, 0x49, 0xA4};
  log.Write(Event(7, "command").Text("hex", HexText(command)));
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
