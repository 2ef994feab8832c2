// HandleUse: a call's hold on the object behind a handle, from the look-up
// to the end of the call.  While it is held the object counts the call
// (ObjectWithHandle::BeginCall), so that nobody frees the object under it;
// a free or a disconnect that finds a call counted refuses instead; an
// uncounted short call holds it through its thread's slot instead.  The
// hold may be handed to a part of the object (its diagnostics) that the
// call goes on with.
#pragma once

#include <utility>

#include "ODBC/Driver/CallSlots.h"
#include "ODBC/Driver/ObjectWithHandle.h"

namespace Quarn
{
namespace ODBC
{
    template <typename T>
    class HandleUse
    {
    public:
        HandleUse() = default;

        /// Takes over the call in_counted already counts (or none when null).
        HandleUse(T* in_object, ObjectWithHandle* in_counted) : m_object(in_object), m_counted(in_counted) {}

        /// Takes over the uncounted call that io_brief's slot names in_object for (or none when null).
        HandleUse(T* in_object, ObjectWithHandle* in_counted, CallSlots::Slot* io_brief)
            : m_object(in_object), m_counted(in_counted), m_brief(io_brief)
        {
        }

        HandleUse(HandleUse&& io_other) noexcept
            : m_object(std::exchange(io_other.m_object, nullptr)),
              m_counted(std::exchange(io_other.m_counted, nullptr)),
              m_brief(std::exchange(io_other.m_brief, nullptr))
        {
        }

        HandleUse& operator=(HandleUse&& io_other) noexcept
        {
            if (this != &io_other)
            {
                Release();
                m_object = std::exchange(io_other.m_object, nullptr);
                m_counted = std::exchange(io_other.m_counted, nullptr);
                m_brief = std::exchange(io_other.m_brief, nullptr);
            }
            return *this;
        }

        HandleUse(const HandleUse&) = delete;
        HandleUse& operator=(const HandleUse&) = delete;

        ~HandleUse() { Release(); }

        T* Get() const { return m_object; }
        T* operator->() const { return m_object; }
        T& operator*() const { return *m_object; }
        explicit operator bool() const { return nullptr != m_object; }

        /// The same call's hold on a part of the object; this one is left empty.
        template <typename TPart>
        HandleUse<TPart> HandOver(TPart* in_part)
        {
            m_object = nullptr;
            return HandleUse<TPart>(in_part, std::exchange(m_counted, nullptr), std::exchange(m_brief, nullptr));
        }

        /// Ends the call's count now; the object may be freed by another thread
        /// right after, so this is the last touch.
        void Release()
        {
            m_object = nullptr;
            if (ObjectWithHandle* counted = std::exchange(m_counted, nullptr))
            {
                counted->EndCall();
            }
            if (CallSlots::Slot* brief = std::exchange(m_brief, nullptr))
            {
                CallSlots::EndBrief(*brief);
            }
        }

    private:
        T* m_object = nullptr;
        ObjectWithHandle* m_counted = nullptr;
        CallSlots::Slot* m_brief = nullptr;
    };
}
}
