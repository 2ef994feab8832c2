// The holder of the one ODBC Driver: created on first use under the lock,
// read without it afterwards, taken out whole when the last environment goes.
#include "ODBC/Driver/DriverSingleton.h"

#include <atomic>

#include "ODBC/Driver/Driver.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;

namespace DriverSingletonDetail
{
    struct Holder
    {
        Quarn::Support::CriticalSection m_lock;
    };

    /// A driver that still has environments at exit is left alone.
    Holder& TheHolder()
    {
        static Holder holder;
        return holder;
    }
}

using namespace DriverSingletonDetail;

std::atomic<Driver*> DriverSingleton::s_instance{nullptr};

Driver* DriverSingleton::GetInstance()
{
    Driver* result = s_instance.load(std::memory_order_acquire);
    if (nullptr != result)
    {
        return result;
    }
    Holder& holder = TheHolder();
    Quarn::Support::CriticalSectionLock lock(holder.m_lock);
    result = s_instance.load(std::memory_order_relaxed);
    if (nullptr == result)
    {
        Quarn::Support::AutoPtr<Driver> driver(new Driver());
        driver->Initialize();
        result = driver.Detach();
        s_instance.store(result, std::memory_order_release);
    }
    return result;
}

Quarn::Support::AutoPtr<Driver> DriverSingleton::TakeDriver()
{
    Holder& holder = TheHolder();
    Quarn::Support::CriticalSectionLock lock(holder.m_lock);
    Driver* result = s_instance.exchange(nullptr);
    QUARN_ASSERT(nullptr != result);
    return Quarn::Support::AutoPtr<Driver>(result);
}
