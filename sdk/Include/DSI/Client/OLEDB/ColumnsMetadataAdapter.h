// ColumnsMetadataAdapter: the column list that the schema rowset adapters
// show in place of the wrapped result's own. It answers with the wrapped
// list, except at the positions where an adapter changes a column's name,
// type or nullability; those columns it makes and owns itself.
#pragma once

#include "DSI/Core/IColumns.h"
#include "Support/AutoPtr.h"

#include <map>

namespace Quarn
{
namespace DSI
{
    class ColumnsMetadataAdapter : public IColumns
    {
    public:
        /// The wrapped list stays its owner's and must outlive the adapter.
        explicit ColumnsMetadataAdapter(IColumns* in_columns);

        ~ColumnsMetadataAdapter() override;

        ColumnsMetadataAdapter(const ColumnsMetadataAdapter&) = delete;
        ColumnsMetadataAdapter& operator=(const ColumnsMetadataAdapter&) = delete;

        /// The replacement at the position, else the wrapped list's column.
        DSIColumn* GetColumn(quarn_uint16 in_column) override;

        quarn_uint16 GetColumnCount() override;

        /// Logs the replacement columns only, in position order.
        void LogColumns(Support::ILogger* in_log) override;

        /// Installs the replacement for a position of the wrapped list,
        /// deleting one installed before; a position the wrapped list does
        /// not have raises its "InvalidColumnNum".
        void SetColumn(quarn_uint16 in_column, Support::AutoPtr<DSIColumn> in_replacement);

        /// A replacement column: the name as label and name, no search or
        /// update, the given nullability (0 or 1), and the standard type of the
        /// SQL type code from the process type metadata factory.
        static Support::AutoPtr<DSIColumn> MakeColumn(const quarn_wstring& in_name, quarn_int16 in_sqlType,
                                                      bool in_isUnsigned, quarn_int32 in_nullable);

        /// MakeColumn and SetColumn in one.
        void ReplaceColumn(quarn_uint16 in_column, const char16_t* in_name, quarn_int16 in_sqlType, bool in_isUnsigned,
                           quarn_int32 in_nullable);

    private:
        IColumns* m_columns;
        std::map<quarn_uint16, Support::AutoPtr<DSIColumn>> m_replacements;
    };
}
}
