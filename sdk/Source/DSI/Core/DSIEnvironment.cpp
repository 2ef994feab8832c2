// The environment base: property defaults, lookups and the one key that
// cannot be changed.
#include "DSI/Core/DSIEnvironment.h"

#include "DSI/Core/DSIException.h"
#include "DSI/Core/IDriver.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

#include <mutex>
#include <set>

namespace Quarn
{
namespace DSI
{
using Support::AttributeData;

namespace
{
    /// The property locks of every environment, each held through a fork:
    /// a child's first statement reads its environment's properties (its
    /// data engine's defaults), and a parent's thread may be inside one at
    /// that moment.  The list's lock is taken first, and nothing is taken
    /// inside a property lock.
    struct PropertyLocks
    {
        std::mutex m_lock;
        std::set<Support::CriticalSection*> m_all;
    };

    // Never destroyed: an environment may be freed from an exit handler.
    PropertyLocks& AllPropertyLocks()
    {
        static PropertyLocks* s_locks = new PropertyLocks;
        return *s_locks;
    }

    void LockPropertiesForFork()
    {
        PropertyLocks& locks = AllPropertyLocks();
        locks.m_lock.lock();
        for (Support::CriticalSection* lock : locks.m_all)
        {
            lock->Enter();
        }
    }

    void UnlockPropertiesAfterFork()
    {
        PropertyLocks& locks = AllPropertyLocks();
        for (auto lock = locks.m_all.rbegin(); lock != locks.m_all.rend(); ++lock)
        {
            (*lock)->Leave();
        }
        locks.m_lock.unlock();
    }

    __attribute__((constructor)) void AddPropertiesForkHandlers()
    {
        Support::ForkHold::Add(Support::ForkHold::RANK_LEAVES, &LockPropertiesForFork, &UnlockPropertiesAfterFork,
                               &UnlockPropertiesAfterFork);
    }
}

DSIEnvironment::DSIEnvironment(IDriver* in_driver) : m_warningListener(nullptr), m_driver(in_driver)
{
    SetProperty(DSI_ENV_OUTPUT_NTS, AttributeData::MakeNewUInt32AttributeData(1));
    SetProperty(DSI_ENV_MAX_DRIVER_CONNECTIONS, AttributeData::MakeNewUInt16AttributeData(0));
    SetProperty(DSI_ENV_ODBC_VERSION, AttributeData::MakeNewInt32AttributeData(3));
    SetProperty(DSI_ENV_APPLICATION_KEY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"")));
    SetProperty(DSI_ENV_PRIVATE_DRIVER_LOCATION, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"")));
    PropertyLocks& locks = AllPropertyLocks();
    const std::lock_guard<std::mutex> listed(locks.m_lock);
    locks.m_all.insert(&m_lock);
}

DSIEnvironment::~DSIEnvironment()
{
    PropertyLocks& locks = AllPropertyLocks();
    const std::lock_guard<std::mutex> listed(locks.m_lock);
    locks.m_all.erase(&m_lock);
}

Support::SharedPtr<IMessageSource> DSIEnvironment::GetMessageSource()
{
    return m_driver->GetMessageSource();
}

Support::ILogger* DSIEnvironment::GetLog()
{
    return m_driver->GetDriverLog();
}

AttributeData* DSIEnvironment::GetProperty(quarn_int32 in_key)
{
    AttributeData* value = nullptr;
    {
        Support::CriticalSectionLock lock(m_lock);
        const auto it = m_properties.find(in_key);
        if (m_properties.end() != it)
        {
            value = it->second.Get();
        }
    }
    if (nullptr == value)
    {
        QUARN_RAISE_DSI_ERROR(u"DSIEnvPropNotFound", {Support::NumberConverter::ConvertInt32ToWString(in_key)});
    }
    return value;
}

void DSIEnvironment::SetProperty(quarn_int32 in_key, AttributeData* in_value)
{
    Support::AutoPtr<AttributeData> value(in_value);
    Support::CriticalSectionLock lock(m_lock);
    auto it = m_properties.find(in_key);
    if (m_properties.end() == it)
    {
        m_properties.emplace(in_key, std::move(value));
        return;
    }
    if (DSI_ENV_OUTPUT_NTS == in_key)
    {
        // The stored value stays whatever was asked: strings always end in a zero.
        // The ODBC layer passes the attribute as it came; either width of
        // integer counts.
        const bool off = (Support::ATTR_UINT32 == value->GetAttributeType()) ? (0 == value->GetUInt32Value())
                                                                              : (0 == value->GetInt32Value());
        if (off)
        {
            throw Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, DSI_ERROR,
                                          quarn_wstring(u"EnvAttrOutputNtsNotSupported"),
                                          std::vector<quarn_wstring>());
        }
        return;
    }
    it->second = std::move(value);
}
}
}
