// DSIEnvironment: the base of a data source's environment. It keeps the
// environment properties with their defaults under a lock; a data source adds
// only CreateConnection.
#pragma once

#include "DSI/Core/IEnvironment.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <map>

namespace Quarn
{
namespace DSI
{
    class DSIEnvironment : public IEnvironment
    {
    public:
        ~DSIEnvironment() override;

        Support::SharedPtr<IMessageSource> GetMessageSource() override;
        Support::IWarningListener* GetWarningListener() override { return m_warningListener; }
        void RegisterWarningListener(Support::IWarningListener* in_listener) override { m_warningListener = in_listener; }
        Support::ILogger* GetLog() override;
        IDriver* GetParentDriver() override { return m_driver; }

        /// Raises "DSIEnvPropNotFound" for a key that is not stored.
        Support::AttributeData* GetProperty(quarn_int32 in_key) override;

        /// Output strings stay null-terminated: key 1 keeps its value, and 0
        /// is refused with "EnvAttrOutputNtsNotSupported" (HYC00).
        void SetProperty(quarn_int32 in_key, Support::AttributeData* in_value) override;

    protected:
        explicit DSIEnvironment(IDriver* in_driver);

    private:
        Support::CriticalSection m_lock;
        std::map<quarn_int32, Support::AutoPtr<Support::AttributeData>> m_properties;
        Support::IWarningListener* m_warningListener;
        IDriver* m_driver;
    };
}
}
