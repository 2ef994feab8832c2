// Plain threads of the tools library over POSIX threads.  The exit value
// travels in the record, which the thread fills before it ends.
#include "quarn_thread.h"


#include <cerrno>
#include <cstdlib>

#include "TAbort.h"
#include "quarn_trace.h"

namespace Quarn {

namespace QuarnThreadDetail {

struct StartBlock
{
    quarn_thread* record;
    unsigned (*function)(void*);
    void* argument;
};

void* ThreadEntry(void* in_block)
{
    StartBlock block = *static_cast<StartBlock*>(in_block);
    std::free(in_block);
    block.record->exitValue = block.function(block.argument);
    return nullptr;
}

} // namespace QuarnThreadDetail

quarn_thread* thread_start(unsigned (*in_function)(void*), void* in_argument)
{
    if (nullptr == in_function)
    {
        errno = EINVAL;
        return nullptr;
    }
    quarn_thread* record = static_cast<quarn_thread*>(std::calloc(1, sizeof(quarn_thread)));
    QuarnThreadDetail::StartBlock* block =
        static_cast<QuarnThreadDetail::StartBlock*>(std::malloc(sizeof(QuarnThreadDetail::StartBlock)));
    if ((nullptr == record) || (nullptr == block))
    {
        std::free(record);
        std::free(block);
        errno = ENOMEM;
        return nullptr;
    }
    *block = QuarnThreadDetail::StartBlock{record, in_function, in_argument};
    const int error = pthread_create(&record->handle, nullptr, &QuarnThreadDetail::ThreadEntry, block);
    if (0 != error)
    {
        std::free(record);
        std::free(block);
        errno = error;
        return nullptr;
    }
    record->id = static_cast<unsigned long>(record->handle);
    return record;
}

unsigned thread_result(quarn_thread* in_thread)
{
    if (nullptr == in_thread)
    {
        errno = EINVAL;
        return 0;
    }
    QUARN_TRACE(2, "id: %lX ...", in_thread->id);
    const int error = pthread_join(in_thread->handle, nullptr);
    if (0 != error)
    {
        TABORT("WaitForSingleObject(%p, INFINITE) failed with error %u", reinterpret_cast<void*>(in_thread->handle),
               static_cast<unsigned>(error));
    }
    const unsigned exitValue = in_thread->exitValue;
    QUARN_TRACE(2, "ret: %lX > %X", in_thread->id, exitValue);
    std::free(in_thread);
    errno = 0;
    return exitValue;
}

} // namespace Quarn
