// DSIExtSortKeyGetterFactory: the sort-key getter of a column's type, whose
// keys compared byte by byte compare like the values; the hash aggregation
// builds its group keys from them.  A data store with custom types replaces
// the factory through its engine services.
#pragma once

#include "DSI/Core/IColumn.h"
#include "DSI/Core/IConnection.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SortKeyGetters.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtSortKeyGetterFactory
    {
    public:
        virtual ~DSIExtSortKeyGetterFactory() = default;

        /// Whether sort keys may stand for the column's values in a hash:
        /// never for custom or approximate numeric types; character types ask
        /// their collation (in_argument passes through to it).
        virtual bool IsSortKeyUsable(quarn_int32 in_argument, DSI::IColumn* in_column);

        /// The hook of data stores with custom types; the default is a
        /// programming error ("Not implemented!").
        virtual Support::AutoPtr<Support::ISortKeyGetter> CreateCustomSortKeyGetter(DSI::IColumn* in_column);

        /// The getter of the column's type; null for custom and approximate
        /// numeric types and for types without sort keys.
        Support::AutoPtr<Support::ISortKeyGetter> CreateSortKeyGetter(DSI::IColumn* in_column);
    };

    /// Whether the hash aggregation may group by a column of an SQL type: not
    /// for FLOAT and DOUBLE, nor for types the connection's own data-type
    /// utilities set apart as custom.
    class DSIExtHashAggregationTypeChecker
    {
    public:
        /// The connection may be null: the process-wide utilities answer then.
        explicit DSIExtHashAggregationTypeChecker(DSI::IConnection* in_connection = nullptr) :
            m_connection(in_connection)
        {
        }
        virtual ~DSIExtHashAggregationTypeChecker() = default;

        virtual bool CanHashAggregate(quarn_int16 in_sqlType);

    private:
        DSI::IConnection* m_connection;
    };
}
}
