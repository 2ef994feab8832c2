// The watch over query timeouts: a ticket disarmed while the watch's thread
// sleeps toward its deadline is forgotten without the thread reading the
// erased entry (a sanitizer build shows such a read), and a later ticket
// still fires on time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ODBC/Statement/QueryTimeoutWatch.h"

namespace
{
    using Quarn::ODBC::QueryTimeoutWatch;
    using namespace std::chrono_literals;

    TEST(QueryTimeoutWatchTest, ADisarmWhileTheWatchSleepsTowardItsDeadlineLeavesLaterTicketsFiring)
    {
        QueryTimeoutWatch& watch = QueryTimeoutWatch::GetInstance();
        std::atomic<int> early{0};
        for (int round = 0; round < 20; ++round)
        {
            const QueryTimeoutWatch::Ticket ticket = watch.Arm(10s, [&]() { ++early; });
            std::this_thread::sleep_for(2ms);   // the watch now waits for this deadline
            watch.Disarm(ticket);
        }
        EXPECT_EQ(0, early.load());

        std::atomic<bool> fired{false};
        const QueryTimeoutWatch::Ticket ticket = watch.Arm(20ms, [&]() { fired = true; });
        // Waits until the ticket fires; the bound only ends a watch that never fires.
        for (int wait = 0; (wait < 6000) && !fired; ++wait)
        {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(fired.load());
        watch.Disarm(ticket);
    }

    TEST(QueryTimeoutWatchTest, AZeroTimeoutArmsNothing)
    {
        EXPECT_EQ(0u, QueryTimeoutWatch::GetInstance().Arm(0ms, []() {}));
        QueryTimeoutWatch::GetInstance().Disarm(0);
    }
}
