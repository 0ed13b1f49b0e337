// The job runner over the real dialog with a plain hook for the GUI thread: a queue of posted calls
// that the test's own thread runs, as a window's event loop would.
#include "ui/job_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/recording_host.h"
#include "testing/scoped_env.h"
#include "ui/window_model.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The GUI thread's queue: calls posted from a job's thread, run when the test says.
class PostedCalls {
 public:
  void Post(std::function<void()> call) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    posted_.notify_all();
  }
  // Runs posted calls as they come until the runner's job has ended.
  void RunUntilEnded(const JobRunner& runner) {
    while (runner.Running()) TakeOne()();
  }
  // Waits for the next posted call and hands it over unrun.
  std::function<void()> TakeOne() {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [this] { return !calls_.empty(); });
    std::function<void()> call = std::move(calls_.front());
    calls_.pop_front();
    return call;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> calls_;
};

// Records the application's boxes in the window's log, in turn with what the window showed.
class LoggingHost : public RecordingHost {
 public:
  std::vector<std::string>* log = nullptr;
  MsgAnswer AppMessageBox(const std::string& text, MsgStyle style,
                          const std::string& details) override {
    log->push_back("box");
    return RecordingHost::AppMessageBox(text, style, details);
  }
};

class JobRunnerTest : public ::testing::Test {
 protected:
  JobRunnerTest() { host_.log = &log_; }

  // A job that runs until released.
  std::function<void()> HeldJob() {
    return [released = released_.get_future().share()] { released.wait(); };
  }
  void Release() { released_.set_value(); }

  std::vector<std::string> log_;  // what the window showed and the input applied, in order
  LoggingHost host_;
  WindowModel dlg_{host_};
  PostedCalls gui_;
  JobRunner runner_{
      dlg_, [this](std::function<void()> call) { gui_.Post(std::move(call)); },
      [this] {
        log_.emplace_back(!dlg_.EnabledOnScreen(kIdOk) ? "show locked" : "show unlocked");
      }};
  std::promise<void> released_;
};

// While a job runs the buttons that start one and EXIT are locked, a second job is refused
// whichever way it would run, and the operator's input waits; at the end the window is unlocked,
// the input applied in the order it came, and only then shown.
TEST_F(JobRunnerTest, OneJobAtATimeWithTheInputHeldUntilItEnds) {
  ASSERT_TRUE(runner_.Start(HeldJob()));
  EXPECT_TRUE(runner_.Running());
  for (int id : {kIdFileOpen, kIdPrinterFw, kIdExtFont, kIdWirelessFw, kIdPatternPrint, kIdOk})
    EXPECT_FALSE(dlg_.EnabledOnScreen(id)) << id;
  bool secondRan = false;
  EXPECT_FALSE(runner_.Start([&] { secondRan = true; }));
  EXPECT_FALSE(runner_.Run([&] { secondRan = true; }));
  runner_.Input([this] { log_.emplace_back("input 1"); });
  runner_.Input([this] { log_.emplace_back("input 2"); });
  EXPECT_THAT(log_, ElementsAre("show locked"));

  Release();
  gui_.RunUntilEnded(runner_);
  EXPECT_FALSE(secondRan);
  EXPECT_TRUE(dlg_.EnabledOnScreen(kIdOk));
  EXPECT_TRUE(dlg_.EnabledOnScreen(kIdExtFont));
  EXPECT_THAT(log_, ElementsAre("show locked", "input 1", "input 2", "show unlocked"));
  EXPECT_TRUE(host_.messages.empty());

  // Input with no job running is applied at once, and the next job starts.
  runner_.Input([this] { log_.emplace_back("input 3"); });
  EXPECT_EQ(log_.back(), "input 3");
  EXPECT_TRUE(runner_.Run([] {}));
  EXPECT_FALSE(runner_.Running());
}

// A job that throws, on its own thread or on the GUI thread: the window is unlocked and given
// back with the held input applied, and then one application box says the job failed and why, in
// the dialog's language. Nothing is thrown on into the window.
TEST_F(JobRunnerTest, AThrowingJobUnlocksTheWindowAndSaysWhy) {
  struct Case {
    const char* name;
    bool threaded;
    bool korean;
    std::function<void()> job;
    const char* says;
  };
  const Case cases[] = {
      {"threaded", true, false, [] { throw std::runtime_error("no such port entry"); },
       "The job stopped on an error: no such port entry\nThe printer may have received part"},
      {"threaded, Korean", true, true, [] { throw std::out_of_range("map::at"); },
       "작업이 오류로 중단되었습니다: map::at\n프린터가"},
      {"threaded, nothing said", true, false, [] { throw 42; },
       "The job stopped on an error: an unknown error\n"},
      {"on the GUI thread", false, false, [] { throw std::runtime_error("file gone"); },
       "The job stopped on an error: file gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window's language is the system's: on Linux the locale's.
    const testing_support::ScopedEnv language("LC_ALL", c.korean ? "ko_KR.UTF-8" : "en_US.UTF-8");
    dlg_.Start();
    if (dlg_.Korean() != c.korean) continue;  // Windows takes its own language, not a locale
    log_.clear();
    host_.messages.clear();
    if (c.threaded) {
      ASSERT_TRUE(runner_.Start([this, &c] {
        // Input the operator gives while the job runs, which the job's failure must not lose.
        gui_.Post([this] { runner_.Input([this] { log_.emplace_back("input"); }); });
        c.job();
      }));
      gui_.RunUntilEnded(runner_);
    } else {
      ASSERT_TRUE(runner_.Run([this, &c] {
        runner_.Input([this] { log_.emplace_back("input"); });
        c.job();
      }));
    }
    EXPECT_FALSE(runner_.Running());
    EXPECT_TRUE(dlg_.EnabledOnScreen(kIdOk));
    EXPECT_THAT(log_, ElementsAre("show locked", "input", "show unlocked", "box"));
    ASSERT_EQ(host_.messages.size(), 1u);
    const RecordingHost::Message& box = host_.messages[0];
    EXPECT_TRUE(box.application);
    EXPECT_EQ(box.style, (MsgStyle{MsgIcon::Stop, MsgButtons::Ok}));
    EXPECT_THAT(box.text, HasSubstr(c.says));
    // Only a job that talks to the printer warns about the printer.
    EXPECT_EQ(box.text.find('\n') != std::string::npos, c.threaded);
  }
}

// A window that can no longer receive a job's end finishes the job itself; the end the job posted,
// should it still arrive, must not end the next job.
TEST_F(JobRunnerTest, AnEndFinishedElsewhereDoesNotEndTheNextJob) {
  ASSERT_TRUE(runner_.Start([] {}));
  runner_.Finish();
  EXPECT_FALSE(runner_.Running());
  const std::function<void()> staleEnd = gui_.TakeOne();

  ASSERT_TRUE(runner_.Start(HeldJob()));
  staleEnd();
  EXPECT_TRUE(runner_.Running());
  EXPECT_FALSE(dlg_.EnabledOnScreen(kIdOk));
  Release();
  gui_.RunUntilEnded(runner_);
  EXPECT_TRUE(dlg_.EnabledOnScreen(kIdOk));
}

}  // namespace
