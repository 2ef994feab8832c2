// DescriptorRecord: what the records of application and implementation
// parameter descriptors share: the verbose type and the datetime/interval
// subcode, the type rules that SQL_DESC_TYPE follows, and the consistency
// check that runs when a data pointer is set and before execution.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace DSI
{
    class IConnection;
}

namespace Support
{
    class TypeConversionInfo;
    class TypeMetadata;
}

namespace ODBC
{
    class DescriptorRecord
    {
    public:
        DescriptorRecord(DSI::IConnection* in_connection, SQLSMALLINT in_type);
        virtual ~DescriptorRecord() = default;

        /// Whether the kind's type conversion information supports the type.
        virtual bool IsValidType(SQLSMALLINT in_type) = 0;
        /// Sets concise type, type and subcode; whether the concise type changed.
        /// A type the record does not accept is HY021 "IllegalDescConciseType".
        virtual bool SetConciseType(SQLSMALLINT in_conciseType) = 0;

        SQLSMALLINT GetType() const { return m_type; }
        SQLSMALLINT GetSubcode() const { return m_subcode; }
        void SetSubcode(SQLSMALLINT in_subcode) { m_subcode = in_subcode; }

        /// SQL_DESC_TYPE: SQL_DATETIME and SQL_INTERVAL take the concise type
        /// from the subcode already stored; any other type sets all three.
        /// Returns whether the concise type changed.
        bool SetType(SQLSMALLINT in_type);
        /// A supported type, a datetime or interval SQL type, or a custom type.
        bool IsAcceptedConciseType(SQLSMALLINT in_type);
        /// HY021 for inconsistent types, HY104 for a precision or scale the metadata refuses.
        void CheckConsistency(SQLSMALLINT in_conciseType, const Support::TypeMetadata& in_metadata);
        bool IsConsistent() const { return m_isConsistent; }
        void ClearConsistent() { m_isConsistent = false; }

    protected:
        /// The connection's type conversion information, or the default one.
        const Support::TypeConversionInfo& GetConversions() const;
        /// HY021 "IllegalDescConciseType" for a type the record does not accept.
        void RefuseUnacceptedConciseType(SQLSMALLINT in_conciseType);
        /// Type and subcode from a concise type.
        void StoreTypesOf(SQLSMALLINT in_conciseType);
        bool IsCustomType(SQLSMALLINT in_type);

        SQLSMALLINT m_type;
        SQLSMALLINT m_subcode = 0;
        DSI::IConnection* m_connection;
        bool m_isConsistent = false;
    };
}
}
