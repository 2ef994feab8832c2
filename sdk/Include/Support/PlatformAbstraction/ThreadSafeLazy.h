// ThreadSafeLazy: holder of one instance created on first use.
//
// The subclass overrides the DoCreateInstance it uses; the instance is read
// without the lock once it exists and created under the holder's lock,
// testing again there. The deleter releases it when the holder goes.
#pragma once

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/QuarnAssert.h"

#include <atomic>

namespace Quarn
{
namespace Support
{
    /// Releases nothing: the instance outlives the holder.
    template <typename T>
    struct NonDeleter
    {
        void operator()(T*) const {}
    };

    template <typename T>
    struct AutoPtr_DefaultDeallocator
    {
        void operator()(T* in_instance) const { delete in_instance; }
    };

    /// The creator type of holders that take none.
    struct NoConcreteCreator
    {
    };

    template <typename T,
              typename TSubclass,
              typename TDeleter = AutoPtr_DefaultDeallocator<T>,
              typename TConcreteCreator = NoConcreteCreator>
    class ThreadSafeLazy
    {
    public:
        ThreadSafeLazy() = default;
        virtual ~ThreadSafeLazy()
        {
            T* instance = m_instance.exchange(nullptr);
            if (instance)
            {
                TDeleter()(instance);
            }
        }
        ThreadSafeLazy(const ThreadSafeLazy&) = delete;
        ThreadSafeLazy& operator=(const ThreadSafeLazy&) = delete;

        T* GetInstance(const TConcreteCreator* in_creator = nullptr)
        {
            T* result = m_instance.load(std::memory_order_acquire);
            if (result)
            {
                return result;
            }
            CriticalSectionLock lock(m_criticalSection);
            result = m_instance.load(std::memory_order_relaxed);
            if (!result)
            {
                result = in_creator ? CreateInstance(in_creator) : CreateInstance();
                QUARN_ASSERT(result);
                m_instance.store(result, std::memory_order_release);
            }
            return result;
        }

        T* GetInstanceUnlocked()
        {
            T* result = m_instance.load(std::memory_order_acquire);
            QUARN_ASSERT(result);
            return result;
        }

    protected:
        virtual T* DoCreateInstance(const TConcreteCreator* /*in_creator*/)
        {
            quarn_abort(__func__, __FILE__, __LINE__, "%s",
                        "Implement DoCreateInstance(const TConcreteCreator*) in your ThreadSafeLazy subclass");
        }
        virtual T* DoCreateInstance()
        {
            quarn_abort(__func__, __FILE__, __LINE__, "%s",
                        "Implement DoCreateInstance() in your ThreadSafeLazy subclass");
        }
        virtual T* CreateInstance(const TConcreteCreator* in_creator) { return DoCreateInstance(in_creator); }
        virtual T* CreateInstance() { return DoCreateInstance(); }

    private:
        CriticalSection m_criticalSection;
        std::atomic<T*> m_instance{nullptr};
    };
}
}
