// TableSpecification: what the engine hands to the data engine's table
// creation for CREATE TABLE and CREATE TABLE AS SELECT: the new table's
// columns, its constraints and its three names.
#pragma once

#include <vector>

#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/TableConstraint.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    class TableSpecification : public Support::UnsafeSharedObject
    {
    public:
        /// Copies the names and takes the constraints (the caller's vector is
        /// left empty) and the columns over.
        TableSpecification(
            const quarn_wstring& in_catalog,
            const quarn_wstring& in_schema,
            const quarn_wstring& in_table,
            std::vector<Support::AutoPtr<TableConstraint>>& io_constraints,
            Support::AutoPtr<DSI::IColumns> in_columns)
            : m_columns(std::move(in_columns)), m_catalog(in_catalog), m_schema(in_schema), m_table(in_table)
        {
            m_constraints.swap(io_constraints);
        }

        DSI::IColumns* GetColumns() const { return m_columns.Get(); }
        const std::vector<Support::AutoPtr<TableConstraint>>& GetConstraints() const { return m_constraints; }
        const quarn_wstring& GetCatalogName() const { return m_catalog; }
        const quarn_wstring& GetSchemaName() const { return m_schema; }
        const quarn_wstring& GetName() const { return m_table; }

    protected:
        ~TableSpecification() override = default;

    private:
        Support::AutoPtr<DSI::IColumns> m_columns;
        std::vector<Support::AutoPtr<TableConstraint>> m_constraints;
        quarn_wstring m_catalog;
        quarn_wstring m_schema;
        quarn_wstring m_table;
    };
}
}
