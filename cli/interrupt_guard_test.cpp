/*
 * Raises real signals in the test process while a queue on a private CUPS server is moved aside,
 * then checks that the queue and the earlier handler come back.
 */
#include "cli/interrupt_guard.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include "engine/moved_queues.h"
#include "testing/private_cupsd.h"
#include "testing/recording_host.h"
#include "testing/scoped_env.h"

TEST(InterruptGuard, AnInterruptedJobStillGivesItsQueuesBack) {
  testing_support::ScopedEnv com3("VANTORN_COM3", nullptr);
  testing_support::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.started()) << cupsd.Log();
  ASSERT_TRUE(cupsd.AddQueue("com3", "serial:/dev/ttyS2?baud=9600"));
  RecordingHost host;
  PortLink link;
  MovedQueues queues(host, link);
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  {
    InterruptGuard guard;
    EXPECT_EQ(InterruptGuard::Caught(), 0);
    {
      ScopedQueueMove move(queues, "COM3:", std::chrono::milliseconds(0));
      ASSERT_EQ(cupsd.Queue("com3")->deviceUri, "file:/dev/null");
      // raise returns only after the handler has run, so Caught() can be checked at once; without
      // the guard, the default action would end the test process.
      ASSERT_EQ(raise(SIGINT), 0);
      ASSERT_EQ(raise(SIGTERM), 0);
      EXPECT_EQ(InterruptGuard::Caught(), SIGTERM);
    }
    // The move's scope has ended while the guard still lives.
    EXPECT_EQ(cupsd.Queue("com3")->deviceUri, "serial:/dev/ttyS2?baud=9600");
    EXPECT_EQ(cupsd.Queue("com3")->state, IPP_PSTATE_IDLE);
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}
