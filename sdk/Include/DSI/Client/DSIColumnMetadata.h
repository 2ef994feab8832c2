// DSIColumnMetadata: the descriptive metadata of a result column or
// parameter (names, nullability, searchability, flags) and its collation.
// The fields are public data that creators set after construction.
#pragma once

#include "DSI/Client/ICollation.h"

namespace Quarn
{
namespace DSI
{
    /// The highest metadata type reserved for this layer's own classes.
    constexpr quarn_int32 QUARN_RESERVED_TYPE_UPPER = 1024;

    class DSIColumnMetadata
    {
    public:
        /// Without a collation the column takes the BINARY collation.
        explicit DSIColumnMetadata(Support::SharedPtr<ICollation> in_collation = Support::SharedPtr<ICollation>());

        virtual ~DSIColumnMetadata() = default;

        /// Every field copied; the collation shared.
        virtual DSIColumnMetadata* Clone() const;

        virtual bool operator==(const DSIColumnMetadata& in_metadata) const;

        virtual quarn_int32 GetType() const { return 0; }

        Support::SharedPtr<ICollation> m_collation;
        quarn_wstring m_label;
        quarn_wstring m_baseColumnName;
        quarn_wstring m_name;
        quarn_wstring m_baseTableName;
        quarn_wstring m_tableName;
        quarn_wstring m_schemaName;
        quarn_wstring m_catalogName;
        quarn_int32 m_nullable = 2;
        quarn_int32 m_searchable = 3;
        quarn_int32 m_updatable = 0;
        quarn_int32 m_collatingCoercibility = 2;
        quarn_uint32 m_columnLength = 0;
        bool m_autoUnique = false;
        bool m_caseSensitive = false;
        bool m_unnamed = true;
        bool m_fourthFlag = true;

    protected:
        DSIColumnMetadata(const DSIColumnMetadata&) = default;
    };
}
}
