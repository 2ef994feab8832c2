// HandleMap: turns one kind of handle object into ODBC handle values and
// back.  Two forms exist and the driver picks one for every kind when it
// starts: the identity map, where the handle is the object's address, and
// the generated map, where handles are small integers from a generator
// shared by all kinds.  Both know the objects they hold, so that a freed
// object's handle finds nothing instead of a dangling object; a generated
// value also finds nothing once it was released, while an address may come
// back as a new object's.
//
// The maps of one driver share one lock (the driver's handle lock), which
// every change takes.  A look-up that begins a call on the object takes no
// lock where the map can be read without one (the identity map): it counts
// the call on the object and then checks that the object is not retired,
// while a free retires the object and then checks the counts (both under
// the order of atomic read-modify-writes), so that one of them sees the
// other; and a removed object is not deleted before every look-up that may
// still touch it has ended (CallSlots).  Where the check meets a retired
// object, the look-up asks again under the lock.  A short call of the
// object's one brief user (UseBrief) names the object in its thread's slot
// instead of counting, and a free looks for it there (RetireIfIdle).
#pragma once

#include <functional>
#include <shared_mutex>
#include <vector>

#include <sql.h>

#include "ODBC/Driver/AddressTable.h"
#include "ODBC/Driver/CallSlots.h"
#include "ODBC/Driver/HandleUse.h"
#include "ODBC/Driver/ObjectWithHandle.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/HandleGenerator.h"
#include "Support/PlatformAbstraction/ForkHold.h"

namespace Quarn
{
namespace ODBC
{
    typedef Support::HandleGenerator<quarn_unsigned_native> ODBCHandleGenerator;

    template <typename T>
    class HandleMap
    {
    public:
        explicit HandleMap(std::shared_mutex& in_lock) : m_lock(in_lock) {}
        virtual ~HandleMap() = default;

        void Remove(SQLHANDLE in_handle)
        {
            bool released = false;
            {
                const ::Quarn::Support::ForkHold::Held held;
                std::unique_lock<std::shared_mutex> lock(m_lock);
                released = DoRemove(in_handle);
            }
            if (released)
            {
                OnReleased(in_handle);
            }
        }

        /// The object, or null when the map holds no such handle or its object is retired.
        T* Lookup(SQLHANDLE in_handle)
        {
            const ::Quarn::Support::ForkHold::Held held;
            std::shared_lock<std::shared_mutex> lock(m_lock);
            T* object = Find(in_handle);
            return ((nullptr == object) || object->IsRetired()) ? nullptr : object;
        }

        /// The object with a call begun on it, as Lookup finds it.
        HandleUse<T> Use(SQLHANDLE in_handle) { return Use(in_handle, CallSlots::Mine(), false); }

        /// The same for a call that ends soon and waits for nothing, on the
        /// thread of io_slot (SQLGetData, once per value): where that thread
        /// is the object's brief user, the call is held through the slot
        /// rather than counted on the object.
        HandleUse<T> UseBrief(SQLHANDLE in_handle, CallSlots::Slot& io_slot) { return Use(in_handle, io_slot, true); }

        /// Registers the object under a new handle and gives it to the object.
        SQLHANDLE GenerateHandle(T* in_object)
        {
            SQLHANDLE handle = DoGenerateHandle(in_object);
            try
            {
                in_object->SetHandle(handle);
            }
            catch (...)
            {
                Remove(handle);
                throw;
            }
            return handle;
        }

        /// Every object the map holds.  The caller holds the lock.
        virtual void Collect(std::vector<T*>& out_objects) = 0;

    protected:
        virtual SQLHANDLE DoGenerateHandle(T* in_object) = 0;

        /// The caller holds the lock.
        virtual T* Find(SQLHANDLE in_handle) = 0;

        /// Forgets the handle; false when it named nothing.  The caller holds the lock.
        virtual bool DoRemove(SQLHANDLE in_handle) = 0;

        /// A removed handle's value may be handed out again; no lock is held.
        virtual void OnReleased(SQLHANDLE) {}

        std::shared_mutex& m_lock;

        /// The live objects where a look-up may read them without the lock
        /// (their handles are their addresses); null where it may not.
        const AddressTable* m_lockFree = nullptr;

    private:
        HandleUse<T> Use(SQLHANDLE in_handle, CallSlots::Slot& io_slot, bool in_brief)
        {
            CallSlots::EnterLookup(io_slot);
            T* found = ((nullptr != m_lockFree) && m_lockFree->Contains(static_cast<ObjectWithHandle*>(in_handle)))
                           ? static_cast<T*>(static_cast<ObjectWithHandle*>(in_handle))
                           : nullptr;
            if (nullptr != found)
            {
                // A borrowed slot goes to another thread after the call; a
                // slot that names an object already is in a brief call.
                if (in_brief && !io_slot.m_borrowed && (nullptr == io_slot.m_brief.load(std::memory_order_relaxed))
                    && found->AdmitsBriefUse(&io_slot))
                {
                    // Named first, the mark read after, as the count below.
                    io_slot.m_brief.store(found, std::memory_order_relaxed);
                    CallSlots::ReaderFence();
                    if (!found->IsRetired())
                    {
                        CallSlots::LeaveLookup(io_slot);
                        return HandleUse<T>(found, nullptr, &io_slot);
                    }
                    CallSlots::EndBrief(io_slot);
                }
                else
                {
                    found->BeginCall();
                    if (!found->IsRetired())
                    {
                        CallSlots::LeaveLookup(io_slot);
                        return HandleUse<T>(found, found);
                    }
                    found->EndCall();
                }
            }
            CallSlots::LeaveLookup(io_slot);
            return UseUnderLock(in_handle);
        }

        HandleUse<T> UseUnderLock(SQLHANDLE in_handle)
        {
            const ::Quarn::Support::ForkHold::Held held;
            std::shared_lock<std::shared_mutex> lock(m_lock);
            T* object = Find(in_handle);
            if ((nullptr == object) || object->IsRetired())
            {
                return HandleUse<T>();
            }
            object->BeginCall();
            return HandleUse<T>(object, object);
        }
    };

    /// Retires every object of in_objects under the maps' lock when no call
    /// runs on any of them or on in_idle's (in_caller, when given, is counted
    /// once by the freeing call itself), none runs a task and none is retired
    /// already; false, with nothing changed, otherwise, and out_long (when
    /// given) tells whether one of the calls in the way may last.
    bool RetireIfIdle(std::shared_mutex& io_lock, const std::vector<ObjectWithHandle*>& in_objects,
                      const ObjectWithHandle* in_caller, const std::vector<ObjectWithHandle*>& in_idle = {},
                      bool* out_long = nullptr);

    /// Tries in_retire (which tells through its argument whether a call in
    /// the way may last) until it succeeds, a long call stands in the way,
    /// or a second has passed: short calls beside a free (a cancel, a
    /// diagnostic read, an information call) end well within it.
    bool RetireWithinBound(const std::function<bool(bool& out_long)>& in_retire);

    /// Undoes a retirement whose free did not happen.
    void Reinstate(std::shared_mutex& io_lock, const std::vector<ObjectWithHandle*>& in_objects);

    /// Handles are the objects' addresses, kept in a table that a look-up
    /// reads without the lock (AddressTable).
    template <typename T>
    class IdentityHandleMap : public HandleMap<T>
    {
    public:
        explicit IdentityHandleMap(std::shared_mutex& in_lock) : HandleMap<T>(in_lock) { this->m_lockFree = &m_objects; }

        void Collect(std::vector<T*>& out_objects) override
        {
            std::vector<ObjectWithHandle*> objects;
            m_objects.Collect(objects);
            for (ObjectWithHandle* object : objects)
            {
                out_objects.push_back(static_cast<T*>(object));
            }
        }

    protected:
        SQLHANDLE DoGenerateHandle(T* in_object) override
        {
            ObjectWithHandle* handle = in_object;
            const ::Quarn::Support::ForkHold::Held held;
            std::unique_lock<std::shared_mutex> lock(this->m_lock);
            m_objects.Insert(handle);
            return handle;
        }

        T* Find(SQLHANDLE in_handle) override
        {
            // Turned into the object only once it is known to live: the value may name freed memory.
            ObjectWithHandle* handle = static_cast<ObjectWithHandle*>(in_handle);
            return m_objects.Contains(handle) ? static_cast<T*>(handle) : nullptr;
        }

        bool DoRemove(SQLHANDLE in_handle) override { return m_objects.Erase(static_cast<ObjectWithHandle*>(in_handle)); }

    private:
        AddressTable m_objects;
    };

    /// Handles are generated integers, validated on every look-up.
    template <typename T>
    class GeneratedHandleMap : public HandleMap<T>
    {
    public:
        GeneratedHandleMap(ODBCHandleGenerator& in_generator, std::shared_mutex& in_lock)
            : HandleMap<T>(in_lock), m_generator(in_generator)
        {
        }

        void Collect(std::vector<T*>& out_objects) override
        {
            for (T* object : m_handleMap)
            {
                if (nullptr != object)
                {
                    out_objects.push_back(object);
                }
            }
        }

    protected:
        SQLHANDLE DoGenerateHandle(T* in_object) override
        {
            const quarn_unsigned_native value = m_generator.GenerateHandle();
            if (0 == value)
            {
                QUARN_THROW(Support::ErrorException(Support::DIAG_HANDLE_LIMIT_EXCEEDED, 1, u"TooManyHandles"));
            }
            try
            {
                const ::Quarn::Support::ForkHold::Held held;
                std::unique_lock<std::shared_mutex> lock(this->m_lock);
                if (m_handleMap.size() < value)
                {
                    m_handleMap.reserve(std::max<size_t>(value, 2 * m_handleMap.capacity()));
                    m_handleMap.resize(value, nullptr);
                }
                QUARN_ASSERT(!m_handleMap[HandleToIndex(value)]);
                m_handleMap[HandleToIndex(value)] = in_object;
            }
            catch (...)
            {
                m_generator.RemoveHandle(value);
                throw;
            }
            return reinterpret_cast<SQLHANDLE>(value);
        }

        T* Find(SQLHANDLE in_handle) override
        {
            const quarn_unsigned_native value = ToValue(in_handle);
            return ((0 != value) && (value <= m_handleMap.size())) ? m_handleMap[HandleToIndex(value)] : nullptr;
        }

        bool DoRemove(SQLHANDLE in_handle) override
        {
            const quarn_unsigned_native value = ToValue(in_handle);
            if ((0 == value) || (value > m_handleMap.size()) || (nullptr == m_handleMap[HandleToIndex(value)]))
            {
                return false;
            }
            m_handleMap[HandleToIndex(value)] = nullptr;
            return true;
        }

        void OnReleased(SQLHANDLE in_handle) override { m_generator.RemoveHandle(ToValue(in_handle)); }

    private:
        static quarn_unsigned_native ToValue(SQLHANDLE in_handle)
        {
            return reinterpret_cast<quarn_unsigned_native>(in_handle);
        }

        static size_t HandleToIndex(quarn_unsigned_native in_value)
        {
            QUARN_ASSERT(0 != in_value);
            return static_cast<size_t>(in_value - 1);
        }

        ODBCHandleGenerator& m_generator;
        std::vector<T*> m_handleMap;
    };
}
}
