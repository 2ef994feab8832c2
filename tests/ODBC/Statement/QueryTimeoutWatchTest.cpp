// The watch over query timeouts: a ticket disarmed while the watch's thread
// sleeps toward its deadline is forgotten without the thread reading the
// erased entry (a sanitizer build shows such a read), and a later ticket
// still fires on time; in a forked child, which has no watch thread, a
// ticket fires too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

    TEST(QueryTimeoutWatchTest, AChildForkedWhileTheWatchWaitsHasItsTicketsFire)
    {
        QueryTimeoutWatch& watch = QueryTimeoutWatch::GetInstance();
        // The watch's thread now waits for a deadline far off, as a parent
        // thread's long query under a time-out would have it.
        const QueryTimeoutWatch::Ticket parentTicket = watch.Arm(1h, []() {});
        std::this_thread::sleep_for(2ms);
        const pid_t child = ::fork();
        if (0 == child)
        {
            std::atomic<bool> fired{false};
            const QueryTimeoutWatch::Ticket ticket = watch.Arm(20ms, [&]() { fired = true; });
            for (int wait = 0; (wait < 3000) && !fired; ++wait)
            {
                std::this_thread::sleep_for(10ms);
            }
            watch.Disarm(ticket);
            // The parent's ticket is not the child's to wait for.
            watch.Disarm(parentTicket);
            ::_exit(fired ? 0 : 1);
        }
        ASSERT_LT(0, child);
        int status = 0;
        bool ended = false;
        for (int wait = 0; (wait < 6000) && !ended; ++wait)
        {
            ended = child == ::waitpid(child, &status, WNOHANG);
            if (!ended)
            {
                std::this_thread::sleep_for(10ms);
            }
        }
        if (!ended)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ADD_FAILURE() << "the child hung on the watch";
        }
        else
        {
            EXPECT_TRUE(WIFEXITED(status) && (0 == WEXITSTATUS(status)))
                << "the child's ticket did not fire within 30 s (status " << status << ")";
        }
        watch.Disarm(parentTicket);
    }

    TEST(QueryTimeoutWatchTest, AZeroTimeoutArmsNothing)
    {
        EXPECT_EQ(0u, QueryTimeoutWatch::GetInstance().Arm(0ms, []() {}));
        QueryTimeoutWatch::GetInstance().Disarm(0);
    }
}
