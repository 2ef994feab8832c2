// StepUtilities: named steps sent to a test host over each thread's socket.
//
// The host's export gives a pthread key; the value at that key on a thread is
// the host's record for it. A failed send, a failed or empty receive and a
// non-zero answer all close that thread's channel for good; none of them
// reaches the caller.
#include "Support/Step/StepUtilities.h"

#include "Support/PlatformAbstraction/SharedLibrary.h"

#include "quarn_trace.h"
#include "sock.h"

#include <atomic>
#include <cstring>
#include <pthread.h>

namespace Quarn
{
namespace Support
{
namespace step_detail
{
    std::atomic<bool> g_steppingEnabled(false);
    pthread_key_t g_stepKey = 0;

    constexpr quarn_size_t STEP_MESSAGE_SIZE = 1000;

    void CloseChannel(StepRecord* io_record)
    {
        sock_close(io_record->m_socket);
        io_record->m_socket = QUARN_INVALID_SOCKET;
    }
}

    namespace sd = step_detail;

    void StepUtilities::GetStepKey()
    {
        void* symbol = SharedLibrary::LoadSymbolFromLibrary("Quarn_GetStepKey", false, nullptr);
        if (nullptr == symbol)
        {
            QUARN_TRACE(2, "can't get Quarn_stepKey");
            return;
        }
        sd::g_stepKey = static_cast<pthread_key_t>(reinterpret_cast<Quarn_GetStepKeyFunction>(symbol)());
        sd::g_steppingEnabled.store(true, std::memory_order_release);
    }

    bool StepUtilities::IsSteppingEnabled()
    {
        return sd::g_steppingEnabled.load(std::memory_order_acquire);
    }

    void StepUtilities::Step(const char* in_stepName)
    {
        if (!sd::g_steppingEnabled.load(std::memory_order_acquire))
        {
            return;
        }
        NotifyStep(static_cast<StepRecord*>(::pthread_getspecific(sd::g_stepKey)), in_stepName);
    }

    void StepUtilities::NotifyStep(StepRecord* io_record, const char* in_stepName)
    {
        if ((nullptr == io_record) || (QUARN_INVALID_SOCKET == io_record->m_socket))
        {
            return;
        }
        const quarn_size_t prefixLength = std::strlen(io_record->m_prefix);
        const quarn_size_t nameLength = std::strlen(in_stepName);
        if (prefixLength + nameLength + 1 > sd::STEP_MESSAGE_SIZE - 1)
        {
            // A step the host could not recognise: the channel is closed
            // rather than a cut name sent.
            sd::CloseChannel(io_record);
            return;
        }
        char message[sd::STEP_MESSAGE_SIZE];
        std::memcpy(message, io_record->m_prefix, prefixLength);
        std::memcpy(message + prefixLength, in_stepName, nameLength);
        message[prefixLength + nameLength] = '\0';
        const int length = static_cast<int>(prefixLength + nameLength + 1);
        if (sock_send(io_record->m_socket, message, length) >= 0)
        {
            unsigned char reply = 0xFF;
            if ((1 == sock_recv(io_record->m_socket, &reply, 1)) && (0 == reply))
            {
                return;
            }
        }
        sd::CloseChannel(io_record);
    }
}
}
