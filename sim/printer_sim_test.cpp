/*
 * Exercises the simulator from the client's side, over real TCP connections and real
 * pseudo-terminal slaves. Each test sets its options, starts a printer in the same process, writes
 * bytes to it and checks what comes back and what the accessors report. The TCP tests share port
 * 9100 but give each printer its own loopback address, so their listeners do not collide. The
 * printer works on its own thread, so results are awaited with a time limit rather than expected
 * at once, and lower time bounds leave some slack.
 */
#include "sim/printer_sim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "sim/endpoints.h"
#include "sim/test_bytes.h"
#include "testing/temp_dir.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Concat;
using test::Frame;
using test::Pattern;
using Clock = std::chrono::steady_clock;

const Bytes kModelQuery = {0x1D, 0x49, 0x44};
// The text "VX80 V1.02", which the event log shows as 565838302056312e3032.
const Bytes kModelReply = {'V', 'X', '8', '0', ' ', 'V', '1', '.', '0', '2'};

Options TcpOptions(const std::string& address) {
  Options o;
  o.tcpAddress = address;
  o.profile.exchanges = {{kModelQuery, kModelReply}};
  return o;
}

// With tcpAddress left empty, the printer opens a pseudo-terminal.
Options PtyOptions() {
  Options o;
  o.profile.exchanges = {{kModelQuery, kModelReply}};
  return o;
}

// A function of its own because the ASSERT macros return from the function they stand in, which
// must therefore return void.
void StartOrFail(PrinterSim& printer) {
  std::string error;
  ASSERT_TRUE(printer.Start(&error)) << error;
}

// A connected socket to address:9100, or an invalid one with errno set.
UniqueFd Connect(const std::string& address) {
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(9100);
  inet_pton(AF_INET, address.c_str(), &where.sin_addr);
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
    // Closing the socket may overwrite errno, and the callers compare it with ECONNREFUSED.
    const int saved = errno;
    fd.Reset();
    errno = saved;
  }
  return fd;
}

// The slave of a simulated printer's pseudo-terminal, its settings left alone: the simulator
// must have made it raw, or line editing and output processing would change the bytes.
UniqueFd OpenSlave(const std::string& path) {
  // O_NOCTTY keeps the slave from becoming the test process's controlling terminal.
  return UniqueFd(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
}

// Carries on after short writes. It blocks while the printer takes nothing, so it suits only
// amounts that are read or that fit the kernel's buffers.
void WriteAll(int fd, const Bytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(n, 0) << std::strerror(errno);
    done += static_cast<size_t>(n);
  }
}

// Up to count bytes, whatever has come within the timeout.
Bytes ReadUpTo(int fd, size_t count, std::chrono::milliseconds timeout) {
  Bytes got;
  const auto deadline = Clock::now() + timeout;
  while (got.size() < count) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p = {fd, POLLIN, 0};
    // Running out of time is not a failure here: the caller gets what has come, and an empty
    // result shows that nothing was sent. The time left is cut to whole milliseconds, so less than
    // one counts as none.
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    uint8_t buffer[256];
    // Never asks for more than is still wanted, so later bytes stay for the next call. The XOFF
    // test relies on this to read its two bytes one at a time.
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

// True when the peer has closed the connection: end of file or a reset.
bool SeesHangUp(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    pollfd p = {fd, POLLIN, 0};
    // Waits in slices of 50 ms so that the deadline is looked at again. Any data that arrives
    // meanwhile is thrown away.
    if (poll(&p, 1, 50) <= 0) continue;
    uint8_t buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
  }
  return false;
}

// A file that cannot be opened gives no bytes, so comparing it with expected content fails.
Bytes FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

TEST(PrinterSimTcpTest, RecordsDecodesAndAnswersOneConnectionAfterAnother) {
  testing_support::TempDir dir;
  Options options = TcpOptions("127.0.0.30");
  options.profile.replyDelay = 20ms;
  options.eventsPath = dir / "events.jsonl";
  options.recordPath = dir / "record.bin";
  options.payloadDir = dir / "payloads";
  PrinterSim printer(options);
  StartOrFail(printer);

  UniqueFd client = Connect("127.0.0.30");
  ASSERT_TRUE(client.valid()) << std::strerror(errno);
  // More than the 64 KiB the printer reads at once, so the decoder has to carry the frame over
  // several reads.
  const Bytes payload = Pattern(100000);
  // A stray byte, a command, a good frame and one with a wrong checksum, in one stream: the
  // command must be found outside the frames, and the bad frame must still be reported.
  const Bytes sent = Concat({{'x'}, kModelQuery, Frame(0x64, payload), Frame(0x65, {1, 2}, false)});
  WriteAll(client.get(), sent);
  EXPECT_EQ(ReadUpTo(client.get(), kModelReply.size(), 3s), kModelReply);
  ASSERT_TRUE(printer.WaitForFrames(2, 5s));
  const std::vector<DecodedFrame> frames = printer.Frames();
  EXPECT_EQ(frames[0].mode, 0x64);
  EXPECT_EQ(frames[0].length, payload.size());
  EXPECT_TRUE(frames[0].checksumOk);
  EXPECT_EQ(frames[0].payload, payload);
  EXPECT_EQ(frames[1].mode, 0x65);
  EXPECT_FALSE(frames[1].checksumOk);
  EXPECT_EQ(printer.Received(), sent);

  // Silent: the command still arrives, but no answer goes back.
  Faults silent;
  silent.silent = true;
  printer.SetFaults(silent);
  WriteAll(client.get(), kModelQuery);
  // The wait shows that the printer has taken the query, so the silence checked next is not just a
  // query still under way.
  ASSERT_TRUE(printer.WaitForBytes(sent.size() + kModelQuery.size(), 3s));
  // 300 ms is well beyond the 20 ms reply delay, so a reply that was merely late would be caught.
  EXPECT_TRUE(ReadUpTo(client.get(), 1, 300ms).empty());
  client.Reset();

  UniqueFd second = Connect("127.0.0.30");
  ASSERT_TRUE(second.valid()) << std::strerror(errno);
  WriteAll(second.get(), {'y'});
  // One more byte than before, because the count runs on over both connections.
  ASSERT_TRUE(printer.WaitForBytes(sent.size() + kModelQuery.size() + 1, 3s));
  EXPECT_EQ(printer.Connections(), 2u);
  second.Reset();
  // Stopping closes the recording, so the files are complete when they are read below.
  printer.Stop();

  EXPECT_EQ(FileBytes(options.recordPath), Concat({sent, kModelQuery, {'y'}}));
  const std::string saved = dir / "payloads/frame-1.bin";
  EXPECT_EQ(FileBytes(saved), payload);
  EXPECT_EQ(FileBytes(dir / "payloads/frame-2.bin"), (Bytes{1, 2}));
  std::ifstream eventsFile(options.eventsPath);
  const std::string events(std::istreambuf_iterator<char>(eventsFile), {});
  // The fragments begin after the time stamp, which differs from run to run. Modes are logged in
  // decimal, so 0x64 appears as 100, and the last fragment stops after "peer " to accept both a
  // close and a reset.
  for (const std::string& expected : {
           std::string("\"event\":\"listening\",\"address\":\"127.0.0.30\",\"port\":9100}\n"),
           std::string("\"event\":\"connection\",\"number\":2}\n"),
           std::string("\"event\":\"command\",\"hex\":\"1d4944\"}\n"),
           std::string("\"event\":\"reply\",\"hex\":\"565838302056312e3032\"}\n"),
           "\"event\":\"frame\",\"mode\":100,\"length\":100000,\"checksum_ok\":true,\"saved\":\"" +
               saved + "\"}\n",
           std::string("\"event\":\"frame\",\"mode\":101,\"length\":2,\"checksum_ok\":false,"),
           std::string("\"event\":\"disconnect\",\"end\":\"peer "),
       }) {
    EXPECT_NE(events.find(expected), std::string::npos) << expected << "\nnot in\n" << events;
  }
  // Exactly one reply: none while silent.
  EXPECT_EQ(events.find("\"reply\""), events.rfind("\"reply\""));
}

TEST(PrinterSimTcpTest, RefuseTakesNoConnectionUntilLifted) {
  Options options = TcpOptions("127.0.0.31");
  options.faults.refuse = true;
  PrinterSim printer(options);
  StartOrFail(printer);
  EXPECT_FALSE(Connect("127.0.0.31").valid());
  EXPECT_EQ(errno, ECONNREFUSED);

  // The listener opens on the serving thread's next pass, not within this call, so the client
  // keeps trying for up to 3 s.
  printer.SetFaults({});
  UniqueFd client;
  for (const auto deadline = Clock::now() + 3s; !client.valid() && Clock::now() < deadline;) {
    client = Connect("127.0.0.31");
    if (!client.valid()) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(client.valid());
}

TEST(PrinterSimTcpTest, DropClosesEachConnectionAtOnce) {
  Options options = TcpOptions("127.0.0.32");
  options.faults.drop = true;
  PrinterSim printer(options);
  StartOrFail(printer);
  for (int i = 0; i < 2; ++i) {
    UniqueFd client = Connect("127.0.0.32");
    // Connecting succeeds even so: the printer accepts first and then closes, and that is why both
    // connections are counted below.
    ASSERT_TRUE(client.valid()) << std::strerror(errno);
    EXPECT_TRUE(SeesHangUp(client.get(), 3s));
  }
  EXPECT_EQ(printer.Connections(), 2u);
}

TEST(PrinterSimTcpTest, DisconnectAfterHangsUpAtExactlyThatManyBytes) {
  Options options = TcpOptions("127.0.0.33");
  options.faults.disconnectAfter = 100;
  PrinterSim printer(options);
  StartOrFail(printer);
  UniqueFd client = Connect("127.0.0.33");
  ASSERT_TRUE(client.valid()) << std::strerror(errno);
  // 900 of these bytes stay unread, so the connection may end in a reset instead of an end of
  // file; SeesHangUp takes either.
  WriteAll(client.get(), Pattern(1000));
  EXPECT_TRUE(SeesHangUp(client.get(), 3s));
  // The printer publishes what it has read before it hangs up, so the count is final once the
  // client has seen the end.
  EXPECT_EQ(printer.Received().size(), 100u);

  // A printer that has hung up stays so.
  UniqueFd again = Connect("127.0.0.33");
  ASSERT_TRUE(again.valid()) << std::strerror(errno);
  EXPECT_TRUE(SeesHangUp(again.get(), 3s));
}

TEST(PrinterSimTcpTest, StallBacksTheSenderUpUntilLifted) {
  Options options = TcpOptions("127.0.0.34");
  options.faults.stall = true;
  PrinterSim printer(options);
  StartOrFail(printer);
  UniqueFd client = Connect("127.0.0.34");
  ASSERT_TRUE(client.valid()) << std::strerror(errno);

  const Bytes chunk = Pattern(4096);
  size_t sent = 0;
  bool backedUp = false;
  // Bounded, so that a printer that does read ends the test instead of filling memory.
  for (const auto deadline = Clock::now() + 5s; !backedUp && Clock::now() < deadline;) {
    // MSG_DONTWAIT turns a full buffer into EAGAIN where a plain write would block for good.
    // MSG_NOSIGNAL keeps a broken connection from ending the test process with SIGPIPE.
    const ssize_t n = send(client.get(), chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (errno == EAGAIN) {
      // A receive window may still open up once; the sender is backed up when it stays shut.
      pollfd p = {client.get(), POLLOUT, 0};
      // Backed up means that no room appears for 200 ms; if some does, the loop goes on sending.
      backedUp = poll(&p, 1, 200) == 0;
    }
  }
  ASSERT_TRUE(backedUp) << sent << " bytes went out without the printer reading";
  EXPECT_LT(sent, 1u << 20) << "the sender's kernel took megabytes before backing up";
  EXPECT_TRUE(printer.Received().empty());

  printer.SetFaults({});
  // Whatever sat in the kernel's buffers during the stall must arrive once it is lifted, so all
  // the bytes sent are awaited.
  EXPECT_TRUE(printer.WaitForBytes(sent, 5s));
}

// The printer answers who it is and then wedges, or goes away, in the middle of what follows.
TEST(PrinterSimTcpTest, StallAfterAndVanishAfterStrikeAtExactlyThatManyBytes) {
  Options options = TcpOptions("127.0.0.35");
  options.faults.stallAfter = 100;
  PrinterSim printer(options);
  StartOrFail(printer);
  UniqueFd client = Connect("127.0.0.35");
  ASSERT_TRUE(client.valid()) << std::strerror(errno);
  // The 3 bytes of the query and the first 97 of the pattern make up the 100, so the command is
  // answered before the stall strikes.
  WriteAll(client.get(), Concat({kModelQuery, Pattern(1000)}));
  EXPECT_EQ(ReadUpTo(client.get(), kModelReply.size(), 3s), kModelReply);
  // A stalled printer keeps its connection open, unlike one that disconnects or vanishes.
  EXPECT_FALSE(SeesHangUp(client.get(), 300ms));
  EXPECT_EQ(printer.Received().size(), 100u);

  Options gone = TcpOptions("127.0.0.36");
  gone.faults.vanishAfter = 100;
  PrinterSim vanishing(gone);
  StartOrFail(vanishing);
  client = Connect("127.0.0.36");
  ASSERT_TRUE(client.valid()) << std::strerror(errno);
  WriteAll(client.get(), Pattern(1000));
  EXPECT_TRUE(SeesHangUp(client.get(), 3s));
  EXPECT_EQ(vanishing.Received().size(), 100u);
  // Unlike a printer that merely hangs up, it takes no connection any more.
  EXPECT_FALSE(Connect("127.0.0.36").valid());
  EXPECT_EQ(errno, ECONNREFUSED);
}

TEST(PrinterSimPtyTest, VanishAfterHangsTheLineUpAndRemovesItsLink) {
  testing_support::TempDir dir;
  Options options = PtyOptions();
  options.ptyLink = dir / "lp0";
  options.faults.vanishAfter = 10;
  PrinterSim printer(options);
  StartOrFail(printer);
  UniqueFd slave = OpenSlave(options.ptyLink);
  ASSERT_TRUE(slave.valid()) << std::strerror(errno);
  WriteAll(slave.get(), Pattern(20));
  // POLLHUP is reported without being asked for, so POLLIN is enough to wait for the hang-up.
  pollfd p = {slave.get(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 3000), 1);
  EXPECT_NE(p.revents & POLLHUP, 0);
  EXPECT_LT(write(slave.get(), "x", 1), 0);
  EXPECT_EQ(printer.Received().size(), 10u);
  struct stat gone {};
  // lstat looks at the link itself, so a link left dangling would still be found and fail the
  // test.
  EXPECT_NE(lstat(options.ptyLink.c_str(), &gone), 0);
}

TEST(PrinterSimPtyTest, GarbledAndOversizedRepliesKeepNoneOfTheReplyIntact) {
  for (const bool garble : {true, false}) {
    Options options = PtyOptions();
    options.faults.garbleReplies = garble;
    if (!garble) options.faults.oversizeReplies = 1000;
    PrinterSim printer(options);
    StartOrFail(printer);
    UniqueFd slave = OpenSlave(printer.PtyPath());
    ASSERT_TRUE(slave.valid()) << std::strerror(errno);
    WriteAll(slave.get(), kModelQuery);
    Bytes expected = kModelReply;
    if (garble) {
      // Flipping the top bit turns 'V', 0x56, into 0xD6.
      for (uint8_t& byte : expected) byte ^= 0x80;
    } else {
      // The reply's ten bytes stay in front, followed by 990 filler bytes of 0x55.
      expected.resize(1000, 0x55);
    }
    EXPECT_EQ(ReadUpTo(slave.get(), expected.size(), 3s), expected) << garble;
  }
}

// A printer that restarts after a download: the download's connection ends, nothing is taken while
// it is away, and it comes back as the new firmware names itself; one that never comes back stays
// away. A frame with a bad checksum restarts nothing.
TEST(PrinterSimTcpTest, RebootAfterDownloadGoesAwayAndComesBackWithItsNewToken) {
  const Bytes newToken = {'V', 'X', '9', '0', ' ', 'V', '2', '.', '0', '0'};
  struct Case {
    const char* address;
    std::optional<std::chrono::milliseconds> away;
  };
  // The first printer comes back after 400 ms, the second never does; each has its own address, so
  // neither can be mistaken for the other.
  for (const Case& c : {Case{"127.0.0.37", 400ms}, Case{"127.0.0.38", std::nullopt}}) {
    SCOPED_TRACE(c.address);
    Options options;
    options.tcpAddress = c.address;
    // Set here rather than through an exchange, because the restart puts its token in place of
    // modelReply and leaves the exchanges as they are.
    options.profile.modelReply = kModelReply;
    options.reboot = Reboot{c.away, newToken};
    PrinterSim printer(options);
    StartOrFail(printer);

    UniqueFd client = Connect(c.address);
    ASSERT_TRUE(client.valid()) << std::strerror(errno);
    // The query follows the bad frame on the same connection, so its answer shows that the frame
    // was passed over without a restart.
    WriteAll(client.get(), Concat({Frame(0x64, {1, 2}, false), kModelQuery}));
    EXPECT_EQ(ReadUpTo(client.get(), kModelReply.size(), 3s), kModelReply);
    WriteAll(client.get(), Frame(0x64, Pattern(1000)));
    EXPECT_TRUE(SeesHangUp(client.get(), 3s));
    // Taken when the client sees the end, a little after the printer left. The time measured can
    // therefore fall short of 400 ms, and the check below asks for only 300.
    const auto wentAway = Clock::now();
    EXPECT_FALSE(Connect(c.address).valid());
    EXPECT_EQ(errno, ECONNREFUSED);

    UniqueFd back;
    // For the printer that never comes back, these 2 s of refused attempts are the test itself.
    while (!back.valid() && Clock::now() - wentAway < 2s) {
      std::this_thread::sleep_for(20ms);
      back = Connect(c.address);
    }
    if (!c.away) {
      EXPECT_FALSE(back.valid());
      continue;
    }
    ASSERT_TRUE(back.valid());
    EXPECT_GE(Clock::now() - wentAway, 300ms);
    WriteAll(back.get(), kModelQuery);
    // The old token would differ from the third byte on, so this shows that the new one is in use.
    EXPECT_EQ(ReadUpTo(back.get(), newToken.size(), 3s), newToken);
  }
}

TEST(PrinterSimPtyTest, ReceivesWhatTheSlaveSendsAcrossReopens) {
  testing_support::TempDir dir;
  Options options = PtyOptions();
  options.ptyLink = dir / "printer";
  PrinterSim printer(options);
  StartOrFail(printer);
  ASSERT_FALSE(printer.PtyPath().empty());
  char target[256] = {};
  // readlink adds no terminator. The zeroed buffer, filled to at most one byte less than its size,
  // supplies it.
  ASSERT_GT(readlink(options.ptyLink.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(printer.PtyPath(), target);

  // The line feed in front would grow a carriage return if output processing were on. The frame
  // after the query checks that decoding works over the terminal as well.
  const Bytes first = Concat({{'\n', 0x03}, kModelQuery, Frame(0x74, Pattern(5000))});
  {
    UniqueFd slave = OpenSlave(options.ptyLink);
    ASSERT_TRUE(slave.valid()) << std::strerror(errno);
    WriteAll(slave.get(), first);
    EXPECT_EQ(ReadUpTo(slave.get(), kModelReply.size(), 3s), kModelReply);
  }
  // Closing the slave must neither hang the line up nor disturb the bytes that follow.
  const Bytes second = {0x00, '\r', '\n', 0x03, 0x11, 0x13, 0x7F, 0xFF};
  {
    UniqueFd slave = OpenSlave(printer.PtyPath());
    ASSERT_TRUE(slave.valid()) << std::strerror(errno);
    WriteAll(slave.get(), second);
    // Waits while the slave is still open, so the bytes have been taken before it closes.
    ASSERT_TRUE(printer.WaitForBytes(first.size() + second.size(), 3s));
  }
  // Covers both openings of the slave: nothing is lost, added or altered in between.
  EXPECT_EQ(printer.Received(), Concat({first, second}));
  ASSERT_TRUE(printer.WaitForFrames(1, 1s));
  EXPECT_TRUE(printer.Frames()[0].checksumOk);

  printer.Stop();
  struct stat gone {};
  EXPECT_NE(lstat(options.ptyLink.c_str(), &gone), 0);
}

TEST(PrinterSimPtyTest, XoffAfterSendsXoffThenXonAfterTheHold) {
  Options options = PtyOptions();
  options.faults.xoffAfter = 10;
  options.faults.xoffHold = 300ms;
  PrinterSim printer(options);
  StartOrFail(printer);
  UniqueFd slave = OpenSlave(printer.PtyPath());
  ASSERT_TRUE(slave.valid()) << std::strerror(errno);

  // One byte short of the threshold, so nothing may be sent yet; the single byte written next
  // makes it ten.
  WriteAll(slave.get(), Pattern(9));
  EXPECT_TRUE(ReadUpTo(slave.get(), 1, 200ms).empty());
  WriteAll(slave.get(), Pattern(1));
  EXPECT_EQ(ReadUpTo(slave.get(), 1, 3s), Bytes{0x13});
  const auto xoffSeen = Clock::now();
  EXPECT_EQ(ReadUpTo(slave.get(), 1, 3s), Bytes{0x11});
  // The hold of 300 ms began before the client saw the XOFF, so the time measured here may be a
  // little shorter.
  EXPECT_GE(Clock::now() - xoffSeen, 250ms);
}

TEST(PrinterSimPtyTest, PacesToTheBaudRate) {
  Options options = PtyOptions();
  // 8N1 takes ten bits for each byte, with its start and stop bit, hence 9600 / 10.
  options.baud = 9600;  // 960 bytes a second
  PrinterSim printer(options);
  StartOrFail(printer);
  UniqueFd slave = OpenSlave(printer.PtyPath());
  ASSERT_TRUE(slave.valid()) << std::strerror(errno);

  const auto start = Clock::now();
  WriteAll(slave.get(), Pattern(2000));
  ASSERT_TRUE(printer.WaitForBytes(2000, 10s));
  // The line needs 1999 / 960 s after the first byte; only the lower bound is a behaviour.
  EXPECT_GE(Clock::now() - start, 1900ms);
}

}  // namespace
}  // namespace sim
