#include "cli/console_host.h"

#include <gtest/gtest.h>

#include <sstream>

#include "link/port_config.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace {

using testing_support::ScopedEnv;

constexpr MsgStyle kQuestion{MsgIcon::None, MsgButtons::YesNo};

class ConsoleHostTest : public ::testing::Test {
 protected:
  // The link remembers its last failed open for the whole process; start each test without one.
  void SetUp() override {
    ScopedEnv lpt("VANTORN_LPT3", "/dev/null");
    ASSERT_EQ(PortOpen(FillPortConfig("LPT3", "LPT3", 0, 0, 0)), 0);
    PortClose();
  }

  std::ostringstream err_;
};

TEST_F(ConsoleHostTest, MessageIsOneLineOfCaptionAndText) {
  ConsoleHost host(err_, nullptr, false);
  EXPECT_EQ(host.MessageBox("Firmware download completed,\r\nAfter printer rebooting ", "Firmware",
                            {MsgIcon::Information, MsgButtons::Ok}),
            MsgAnswer::Ok);
  EXPECT_EQ(host.AppMessageBox("File Open Failed.", {}), MsgAnswer::Ok);
  EXPECT_EQ(err_.str(), "Firmware: Firmware download completed, After printer rebooting\n" +
                            std::string(kApplicationTitle) + ": File Open Failed.\n");
  ASSERT_EQ(host.shown().size(), 2u);
  EXPECT_EQ(host.shown()[0].text, "Firmware download completed,\r\nAfter printer rebooting ");
  EXPECT_EQ(host.shown()[1].caption, kApplicationTitle);
}

TEST_F(ConsoleHostTest, QuestionsAreAnsweredByYesTheTerminalOrNo) {
  struct Case {
    const char* terminal;  // nullptr: no terminal
    bool assumeYes;
    MsgAnswer answer;
  };
  const Case cases[] = {
      {nullptr, true, MsgAnswer::Yes},  {"n\n", true, MsgAnswer::Yes},
      {nullptr, false, MsgAnswer::No},  {"y\n", false, MsgAnswer::Yes},
      {"YES\n", false, MsgAnswer::Yes}, {"n\n", false, MsgAnswer::No},
      {"\n", false, MsgAnswer::No},     {"", false, MsgAnswer::No},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    std::istringstream terminal(c.terminal != nullptr ? c.terminal : "");
    ConsoleHost host(err, c.terminal != nullptr ? &terminal : nullptr, c.assumeYes);
    EXPECT_EQ(host.MessageBox("Do you want to download firmware?", "FIRMWARE", kQuestion), c.answer)
        << "--yes " << c.assumeYes << " terminal " << (c.terminal ? c.terminal : "none");
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].answer, c.answer);
    EXPECT_EQ(err.str().rfind("FIRMWARE: Do you want to download firmware? [y/N]", 0), 0u);
  }
}

TEST_F(ConsoleHostTest, ExplainsAFailedPortOpenOnceAfterTheMessage) {
  testing_support::TempDir dir;
  const std::string missing = dir / "no-such-tty";
  ScopedEnv com9("VANTORN_COM9", missing.c_str());
  ASSERT_NE(PortOpen(FillPortConfig("COM9", "COM9", 0, 115200, 1)), 0);
  const PortOpenFailure* failure = PortLastOpenFailure();
  ASSERT_NE(failure, nullptr);

  ConsoleHost host(err_, nullptr, false);
  host.SetPortName("COM9");
  constexpr MsgStyle kWarning{MsgIcon::Exclamation, MsgButtons::Ok};
  host.MessageBox("Communication port is unable to connect.", "Port Error", kWarning);
  host.MessageBox("Communication port is unable to connect.", "Port Error", kWarning);

  const std::string why = "vantorn: COM9 is " + missing + ": " + failure->reason +
                          (failure->hint.empty() ? "" : " (" + failure->hint + ")") + "\n";
  EXPECT_EQ(err_.str(), "Port Error: Communication port is unable to connect.\n" + why +
                            "Port Error: Communication port is unable to connect.\n");
}

}  // namespace
