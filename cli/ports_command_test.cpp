// `vantorn ports` run as a process against a simulated printer on a pseudo-terminal and a fake
// USB tree.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sim/printer_sim.h"
#include "testing/fake_usb.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using ::testing::HasSubstr;

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs program with this process's environment plus extra ("NAME=value"), stdin from /dev/null.
Ran RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& extra, const testing_support::TempDir& dir) {
  std::vector<std::string> environment(extra);
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const std::string outPath = dir / "stdout";
  const std::string errPath = dir / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  Ran ran;
  pid_t pid = 0;
  // First matching environment entry wins for getenv, so the extras come first.
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  if (spawned != 0 || waitpid(pid, &wstatus, 0) != pid) return ran;
  ran.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  ran.out = ReadAll(outPath);
  ran.err = ReadAll(errPath);
  return ran;
}

TEST(PortsCommand, ReportsSerialPtyUsbPrinterAndAddress) {
  const std::string vantorn = testing_support::kVantornBin;

  sim::PrinterSim printer(sim::Options{});
  std::string error;
  ASSERT_TRUE(printer.Start(&error)) << error;
  const std::string pty = printer.PtyPath();

  testing_support::TempDir dir;
  const std::string node = dir / "usb-node";
  std::ofstream(node).flush();
  const UsbRoots roots = testing_support::AddFakeUsbPrinter(
      dir.path(), {"lp0", "1a2b", "3c4d", "MFG:Vantorn;MDL:VT-80;", node});
  const std::string usbDevice = roots.dev + "/usb/lp0";
  const std::vector<std::string> environment{
      "VANTORN_COM1=" + pty, "VANTORN_SYSFS_ROOT=" + roots.sysfs, "VANTORN_DEV_ROOT=" + roots.dev};

  const Ran json = RunProgram(vantorn, {"ports", "--json", "--ip", "127.0.0.50"}, environment, dir);
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_THAT(json.out, ::testing::StartsWith(R"({"ok":true,"result":0,"messages":[],"ports":[)"));
  EXPECT_THAT(json.out, HasSubstr(R"({"name":"COM1","kind":"serial","device":")" + pty +
                                  R"(","present":true,"usable":true,"group":null})"));
  EXPECT_THAT(json.out, HasSubstr(R"({"name":"USB","kind":"usb","device":")" + usbDevice +
                                  R"(","present":true,"usable":true,"group":null})"));
  EXPECT_THAT(json.out, HasSubstr(R"({"name":"TCP/IP","kind":"tcp","device":"127.0.0.50:9100",)"
                                  R"("address":"127.0.0.50","port":9100}],)"));
  EXPECT_THAT(json.out, HasSubstr(R"("usb":[{"node":"lp0","device":")" + usbDevice +
                                  R"(","vendorId":"1a2b","productId":"3c4d",)"
                                  R"("ieee1284Id":"MFG:Vantorn;MDL:VT-80;","used":true}]})"));
  EXPECT_EQ(json.out.back(), '\n');
  EXPECT_EQ(json.err, "");

  const Ran text = RunProgram(vantorn, {"ports"}, environment, dir);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_THAT(text.out, ::testing::ContainsRegex("\nCOM1 +" + pty + " +yes +yes\n"));
  EXPECT_THAT(text.out, HasSubstr("1a2b:3c4d  used for USB  MFG:Vantorn;MDL:VT-80;"));
}

}  // namespace
