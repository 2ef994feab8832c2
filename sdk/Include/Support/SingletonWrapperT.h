// SingletonWrapperT: the process-wide holder of one object, set at start-up
// and read afterwards. Reading an empty holder or setting a null object is a
// programming error that ends the process.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace Support
{
    template <typename T>
    class SingletonWrapperT
    {
    public:
        static T* GetInstance()
        {
            QUARN_ASSERT(s_instance);
            return s_instance;
        }

        static bool HasInstance() { return nullptr != s_instance; }

        /// Takes the object and deletes the one held before.
        static void SetInstance(T* in_instance)
        {
            QUARN_ASSERT(in_instance);
            T* previous = s_instance;
            s_instance = in_instance;
            if (previous != in_instance)
            {
                delete previous;
            }
        }

        static void SetInstance(AutoPtr<T> in_instance)
        {
            QUARN_ASSERT(!in_instance.IsNull());
            SetInstance(in_instance.Detach());
        }

        /// Deletes the held object and leaves the holder empty (teardown).
        static void DeleteInstance()
        {
            delete s_instance;
            s_instance = nullptr;
        }

    private:
        SingletonWrapperT() = delete;

        static inline T* s_instance = nullptr;
    };
}
}
