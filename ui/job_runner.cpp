#include "ui/job_runner.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/window_host.h"
#include "ui/window_model.h"

namespace {

// What a job threw, as its thrower put it; empty when it threw something that says nothing.
std::string WhyOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& thrown) {
    return thrown.what();
  } catch (...) {
    return {};
  }
}

// What the operator reads when a job threw: that it stopped and why, in Korean when korean is set.
// A job that talks to the printer adds that the printer may hold part of what was sent: nobody saw
// how far it came.
std::string JobFailedText(bool korean, std::string_view why, bool talksToPrinter) {
  std::string text = korean ? "작업이 오류로 중단되었습니다: " : "The job stopped on an error: ";
  if (why.empty()) {
    text += korean ? "알 수 없는 오류" : "an unknown error";
  } else {
    text += why;
  }
  if (talksToPrinter) {
    text += korean ? "\n프린터가 보낸 데이터의 일부만 받았을 수 있습니다. 다시 시작하기 전에 "
                     "프린터를 확인하십시오."
                   : "\nThe printer may have received part of the data. Check the printer before "
                     "you start again.";
  }
  return text;
}

}  // namespace

JobRunner::JobRunner(WindowModel& dlg, PostToGui post, std::function<void()> show)
    : dlg_(dlg), post_(std::move(post)), show_(std::move(show)) {}

JobRunner::~JobRunner() {
  if (job_.joinable()) job_.join();
}

bool JobRunner::Run(std::function<void()> job) {
  if (running_) return false;
  Lock();
  try {
    job();
  } catch (...) {
    failure_ = std::current_exception();
  }
  End(false);
  return true;
}

bool JobRunner::Start(std::function<void()> job) {
  if (running_) return false;
  Lock();
  const uint64_t start = ++started_;
  try {
    job_ = std::thread([this, job = std::move(job), start] {
      // Caught here, so that the job's own destructors run on its way out (its queues given
      // back, its port closed) and the GUI thread says what happened.
      try {
        job();
      } catch (...) {
        failure_ = std::current_exception();
      }
      post_([this, start] {
        if (start == started_) Finish();
      });
    });
  } catch (...) {
    // No thread for the job: it never ran.
    failure_ = std::current_exception();
    End(false);
  }
  return true;
}

void JobRunner::Finish() {
  if (!job_.joinable()) return;
  job_.join();
  End(true);
}

void JobRunner::Input(std::function<void()> apply) {
  if (running_) {
    heldInput_.push_back(std::move(apply));
  } else {
    apply();
  }
}

void JobRunner::Lock() {
  running_ = true;
  dlg_.SetJobRunning(true);
  show_();
}

void JobRunner::End(bool talksToPrinter) {
  running_ = false;
  dlg_.SetJobRunning(false);
  for (const std::function<void()>& apply : std::exchange(heldInput_, {})) apply();
  show_();
  if (const std::exception_ptr failure = std::exchange(failure_, nullptr)) {
    dlg_.Host().AppMessageBox(JobFailedText(dlg_.Korean(), WhyOf(failure), talksToPrinter),
                              {MsgIcon::Stop, MsgButtons::Ok}, {});
  }
}
