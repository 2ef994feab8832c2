// AEQueryOperation: the base of everything that yields a list of columns.
#pragma once

#include "SQLEngine/AETree/AENode.h"

namespace Quarn
{
namespace DSI
{
    class IColumn;
}
namespace SQLEngine
{
    class AEQueryOperation : public AENode
    {
    public:
        bool IsQueryOperation() const override { return true; }
        AE_OVERRIDE_DOWNCAST(QueryOperation)

        virtual quarn_uint16 GetColumnCount() = 0;

        /// The column interface of an output column.
        virtual DSI::IColumn* GetColumn(quarn_uint16 in_column) = 0;

        AE_DECLARE_DOWNCAST(Sort);
        AE_DECLARE_DOWNCAST(TopNSort);

        /// Looks a column up by name among the output columns; a name that
        /// two columns share is an SQL error. A name not found leaves the index.
        bool FindColumn(const quarn_wstring& in_name, quarn_uint16& io_index, bool in_caseSensitive);

    protected:
        AEQueryOperation() = default;
        AEQueryOperation(const AEQueryOperation& in_other) = default;
    };
}
}
