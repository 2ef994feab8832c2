// The tools library's plain threads: a record of a started thread and the
// routine that waits for it and collects its exit value.
#pragma once

#include <pthread.h>

namespace Quarn {

struct quarn_thread
{
    pthread_t handle;
    unsigned exitValue;
    unsigned long id;
};

// Starts in_function(in_argument) on a new thread; null with errno set when
// the system refuses.  The record belongs to the caller until thread_result.
quarn_thread* thread_start(unsigned (*in_function)(void*), void* in_argument);

// Waits for the thread without a time limit, frees the record and returns
// the thread's exit value with errno 0.  A null record gives 0 with errno
// EINVAL.
unsigned thread_result(quarn_thread* in_thread);

} // namespace Quarn
