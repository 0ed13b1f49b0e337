/*
 * Checks that the decoder's result depends on the bytes alone and not on how they are split into
 * chunks. A table pairs each input with the frames and other bytes it must yield; Decode feeds it
 * with chosen cuts and ExpectOutcome compares the result, first whole, then byte by byte, then
 * with a single cut at each offset. A second test shows that Reset abandons a frame half-way and
 * leaves the decoder usable.
 */
#include "sim/frame_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/test_bytes.h"

namespace sim {
namespace {

using test::Bytes;
using test::Concat;
using test::Frame;
using test::Pattern;

// Frames and other bytes are collected apart, so the order of one relative to the other is not
// checked.
struct Outcome {
  std::vector<DecodedFrame> frames;
  Bytes other;
};

// Feeds input cut at the given offsets.
Outcome Decode(const Bytes& input, const std::vector<size_t>& cuts) {
  Outcome out;
  FrameDecoder decoder([&](DecodedFrame f) { out.frames.push_back(std::move(f)); },
                       [&](const uint8_t* data, size_t size) {
                         out.other.insert(out.other.end(), data, data + size);
                       });
  size_t from = 0;
  // Cuts must rise and stay within the input; a smaller one after a larger would make cut - from
  // wrap around.
  for (size_t cut : cuts) {
    decoder.Feed(input.data() + from, cut - from);
    from = cut;
  }
  decoder.Feed(input.data() + from, input.size() - from);
  return out;
}

// A frame with a wrong checksum is still expected to arrive, payload included, with checksumOk
// false.
struct ExpectedFrame {
  uint8_t mode;
  Bytes payload;
  bool checksumOk;
};

struct DecodeCase {
  std::string name;
  Bytes input;
  std::vector<ExpectedFrame> frames;
  Bytes other;
};

void ExpectOutcome(const DecodeCase& c, const Outcome& got, const std::string& how) {
  SCOPED_TRACE(c.name + ", fed " + how);
  EXPECT_EQ(got.other, c.other);
  // ASSERT rather than EXPECT, because the loop below indexes got.frames by the expected count.
  ASSERT_EQ(got.frames.size(), c.frames.size());
  for (size_t i = 0; i < c.frames.size(); ++i) {
    EXPECT_EQ(got.frames[i].mode, c.frames[i].mode);
    EXPECT_EQ(got.frames[i].length, c.frames[i].payload.size());
    EXPECT_EQ(got.frames[i].payload, c.frames[i].payload);
    EXPECT_EQ(got.frames[i].checksumOk, c.frames[i].checksumOk);
  }
}

TEST(FrameDecoderTest, DecodesTheSameHoweverTheStreamIsCut) {
  const Bytes payload = Pattern(300);
  const Bytes withHead = {0x1D, 0x7E, 0x1D, 0x1D, 0x7E};  // heads inside a payload are payload
  // Three length bytes of different value show that the length is most significant byte first.
  const Bytes big = Pattern(0x010203);
  // Announces 0x123456 = 1,193,046 bytes but carries 1000, so the decoder stays in the payload: no
  // frame comes out, and nothing reaches the other bytes either.
  const Bytes truncated = Concat({{0x1D, 0x7E, 0x64, 0x12, 0x34, 0x56}, Pattern(1000)});
  const std::vector<DecodeCase> cases = {
      {"whole frame", Frame(0x64, payload), {{0x64, payload, true}}, {}},
      {"bad checksum", Frame(0x65, payload, false), {{0x65, payload, false}}, {}},
      {"empty payload is seven bytes", {0x1D, 0x7E, 0x74, 0, 0, 0, 0}, {{0x74, {}, true}}, {}},
      {"bytes before and after reach the commands",
       Concat({{'A', 'B'}, Frame(0x64, payload), {'C', 0x1D, 0x49, 0x44}}),
       {{0x64, payload, true}},
       {'A', 'B', 'C', 0x1D, 0x49, 0x44}},
      {"1D not followed by 7E is an ordinary byte",
       Concat({{0x1D}, Frame(0x28, payload)}),
       {{0x28, payload, true}},
       {0x1D}},
      {"head bytes inside a payload", Frame(0x64, withHead), {{0x64, withHead, true}}, {}},
      {"frames back to back",
       Concat({Frame(0x64, payload), Frame(0x65, {})}),
       {{0x64, payload, true}, {0x65, {}, true}},
       {}},
      {"a trailing 1D waits for the next byte", {'A', 0x1D}, {}, {'A'}},
      {"announced 0x123456 bytes, sent far fewer", truncated, {}, {}},
      {"three-byte length", Frame(0x64, big), {{0x64, big, true}}, {}},
  };
  for (const DecodeCase& c : cases) {
    ExpectOutcome(c, Decode(c.input, {}), "whole");
    std::vector<size_t> everyByte;
    // Starts at 1 and stops before the size, so each chunk, the final one included, holds exactly
    // one byte.
    for (size_t i = 1; i < c.input.size(); ++i) everyByte.push_back(i);
    ExpectOutcome(c, Decode(c.input, everyByte), "byte by byte");
    // The three-byte length case is 66,058 bytes long; cutting at each offset would decode all of
    // it about 66,000 times.
    if (c.input.size() > 2000) continue;  // enough cuts already for the big case
    for (size_t cut = 1; cut < c.input.size(); ++cut) {
      ExpectOutcome(c, Decode(c.input, {cut}), "cut at " + std::to_string(cut));
      if (HasFailure()) return;  // one report per case is enough
    }
  }
}

TEST(FrameDecoderTest, ResetDropsAPartialFrame) {
  Outcome out;
  FrameDecoder decoder([&](DecodedFrame f) { out.frames.push_back(std::move(f)); },
                       [&](const uint8_t* data, size_t size) {
                         out.other.insert(out.other.end(), data, data + size);
                       });
  // The head announces 0x000100 = 256 bytes and three follow. Without the Reset, the bytes of next
  // would be swallowed as payload.
  const Bytes partial = {0x1D, 0x7E, 0x64, 0x00, 0x01, 0x00, 1, 2, 3};
  decoder.Feed(partial.data(), partial.size());
  decoder.Reset();
  // Starts with a 1D that opens no frame, to show the decoder is back to plain data before the
  // real frame comes.
  const Bytes next = Concat({{0x1D, 0x49, 0x44}, Frame(0x64, {9})});
  decoder.Feed(next.data(), next.size());
  EXPECT_EQ(out.other, (Bytes{0x1D, 0x49, 0x44}));
  ASSERT_EQ(out.frames.size(), 1u);
  EXPECT_EQ(out.frames[0].payload, Bytes{9});
}

}  // namespace
}  // namespace sim
