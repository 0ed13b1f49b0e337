// How both windows run what a button starts, so that they cannot drift apart: one job at a time,
// the job buttons and EXIT locked while it runs, the operator's input held until it has ended, and
// one answer to a job that throws. A window gives it only a way to reach its GUI thread and a way
// to show the dialog's models; the runner knows no toolkit.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

class WindowModel;

class JobRunner {
 public:
  // Runs call on the GUI thread after the events queued there before it, without waiting for it.
  // It is called from a job's thread. A call that cannot be delivered (the window is gone) may be
  // dropped: Finish then ends the job.
  using PostToGui = std::function<void(std::function<void()> call)>;

  // show puts the dialog's models on screen (the window's Sync); it runs on the GUI thread.
  JobRunner(WindowModel& dlg, PostToGui post, std::function<void()> show);
  // Joins a job still running. A window waits for its job first with its events delivered: a job
  // waiting on the GUI thread would wait for ever here.
  ~JobRunner();
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // From a start until the job's end has been handled on the GUI thread.
  bool Running() const { return running_; }

  // Runs job at once on the GUI thread, for what needs no printer (FILE OPEN's own dialog is modal,
  // the reset immediate). False, and nothing run, while another job runs.
  bool Run(std::function<void()> job);
  // Starts job, which talks to the printer, on a thread of its own and returns at once: the
  // window keeps repainting and answering, and its end is handled on the GUI thread. False, and
  // nothing started, while another job runs: a second job would take the first one's port.
  bool Start(std::function<void()> job);
  // Ends a started job here, waiting for its thread: for a window whose GUI thread can no longer
  // receive the job's end. Does nothing when no started job is left.
  void Finish();

  // The operator's input to the dialog's models: applied at once, or, while a job runs (and reads
  // the models on its thread), held and applied when it ends, in the order it came, whether the
  // job succeeded or not.
  void Input(std::function<void()> apply);

 private:
  void Lock();
  // Unlocks the window, applies the held input, shows the models, and tells the operator when the
  // job threw. The window is given back whole before the box, which it then owns.
  void End(bool talksToPrinter);

  WindowModel& dlg_;
  PostToGui post_;
  std::function<void()> show_;
  bool running_ = false;
  std::thread job_;  // joinable from Start until Finish
  // Which start a posted end belongs to: an end that arrives after its job was finished another
  // way must not end a later one.
  uint64_t started_ = 0;
  std::exception_ptr failure_;  // written by the job's thread before it ends, read after the join
  std::vector<std::function<void()>> heldInput_;
};
