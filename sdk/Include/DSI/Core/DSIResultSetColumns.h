// DSIResultSetColumns: the plain column list of result sets, in result
// order, that either owns its columns or refers to columns owned elsewhere,
// with lookups by name.
#pragma once

#include "DSI/Core/IColumns.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumns : public IColumns
    {
    public:
        explicit DSIResultSetColumns(bool in_ownsColumns);
        ~DSIResultSetColumns() override;

        DSIResultSetColumns(const DSIResultSetColumns&) = delete;
        DSIResultSetColumns& operator=(const DSIResultSetColumns&) = delete;

        /// Appends a column (owned from now on when the list owns its columns).
        /// A list holds at most 65535 columns: past that, "TooManyColumns"
        /// (42000) is raised and the list stays as it was.
        void AddColumn(DSIColumn* in_newColumn);
        /// Only for a list that owns its columns.
        void AddColumn(Support::AutoPtr<DSIColumn> in_newColumn);

        DSIColumn* GetColumn(quarn_uint16 in_column) override;
        quarn_uint16 GetColumnCount() override;
        void LogColumns(Support::ILogger* in_log) override;

        /// The first column of the name (exact comparison);
        /// BadColumnException "InvalidColumnName" when none has it.
        virtual DSIColumn* GetColumn(const quarn_wstring& in_name);
        /// The name in the application encoding.
        virtual DSIColumn* GetColumn(const quarn_string& in_name);
        virtual quarn_uint16 GetColumnIndex(const quarn_wstring& in_name);
        virtual quarn_uint16 GetColumnIndex(const quarn_string& in_name);

    private:
        quarn_uint16 FindColumn(const quarn_wstring& in_name);
        void RefuseColumnPastLimit() const;

        std::vector<DSIColumn*> m_columns;
        /// The same columns, when the list owns them.
        std::vector<Support::AutoPtr<DSIColumn>> m_ownedColumns;
        bool m_ownsColumns;
    };
}
}
