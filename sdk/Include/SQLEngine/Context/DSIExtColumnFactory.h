// DSIExtColumnFactory: a result-set column from a column definition given as
// text (names, a type name and up to two type parameters), as CREATE TABLE
// spells it.  The type name is resolved through the statement's type-name
// map; a data source with types of its own answers CreateCustomColumn.
#pragma once

#include "DSI/Client/DSIColumn.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataSource;

    class DSIExtColumnFactory
    {
    public:
        /// The data engine is not owned.
        explicit DSIExtColumnFactory(DSIExtDataSource* in_dataEngine) : m_dataEngine(in_dataEngine) {}
        virtual ~DSIExtColumnFactory() = default;

        /// RefuseColumnType for a type name without an SQL type;
        /// "InvalidNumberTypeParameters" for parameters the type does not take.
        virtual Support::AutoPtr<DSI::DSIResultSetColumn> CreateColumn(
            const Support::quarn_wstring& in_catalog, const Support::quarn_wstring& in_schema,
            const Support::quarn_wstring& in_table, const Support::quarn_wstring& in_column,
            const Support::quarn_wstring& in_typeName, const std::vector<Support::quarn_wstring>& in_typeParameters,
            quarn_int32 in_nullable);

        /// Null by default: the standard types answer.
        virtual Support::AutoPtr<DSI::DSIResultSetColumn> CreateCustomColumn(
            const Support::quarn_wstring& in_catalog, const Support::quarn_wstring& in_schema,
            const Support::quarn_wstring& in_table, const Support::quarn_wstring& in_column,
            const Support::quarn_wstring& in_typeName, const std::vector<Support::quarn_wstring>& in_typeParameters,
            quarn_int32 in_nullable);

        /// Throws "UnknownColumnType" (42000) with the type name: a column's
        /// type is one of the data source's type names (its type information).
        [[noreturn]] static void RefuseColumnType(const Support::quarn_wstring& in_typeName);

    protected:
        DSIExtDataSource* m_dataEngine;
    };
}
}
