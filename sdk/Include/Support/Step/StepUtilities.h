// StepUtilities: the test-step channel. A test host that loads the driver
// into its own process and exports Quarn_GetStepKey can hold driver threads
// at named steps: each step sends its name over the thread's socket and
// waits for the host's one-byte answer. Without such a host a step costs one
// flag test.
#pragma once

#include <cstdint>

namespace Quarn
{
namespace Support
{
    /// The host's per-thread record, reached through the thread-specific slot
    /// at the step key: the socket (all bits set when closed), then the step
    /// prefix as NUL-terminated narrow text.
    struct StepRecord
    {
        std::uint32_t m_socket;
        char m_prefix[1];
    };

    class StepUtilities
    {
    public:
        /// Looks for the host export and, when found, enables stepping.
        static void GetStepKey();
        /// Marks one step on the calling thread.
        static void Step(const char* in_stepName);
        /// Sends one step message on the record's socket and waits for the
        /// reply; closes the thread's channel on any failure.
        static void NotifyStep(StepRecord* io_record, const char* in_stepName);
        static bool IsSteppingEnabled();
    };
}
}

/// The export of a test host: the pthread key of its per-thread records.
extern "C" typedef unsigned int (*Quarn_GetStepKeyFunction)();
