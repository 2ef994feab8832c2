// ETInsertDefaults and ETInsertDefaultsModifiedRows: the statement nodes of
// INSERT ... DEFAULT VALUES, over the executor ETDoInsertDefaults.
#pragma once

#include "SQLEngine/ETree/ETDMLStatementWrapper.h"
#include "SQLEngine/ETree/Statement/ETDoInsertDefaults.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEValueList;

    class ETInsertDefaults : public ETDMLStatementWrapper<ETDoInsertDefaults>
    {
    public:
        /// in_context takes the error of an end that the destructor cannot
        /// throw (it may be null).
        ETInsertDefaults(DSIExtExecutorContext* in_context, Support::AutoPtr<ETTable> in_table);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_INSERT_DEFAULTS; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETInsertDefaults"); }
    };

    class ETInsertDefaultsModifiedRows : public ETDMLModifiedRowsStatementWrapper<ETDoInsertDefaults>
    {
    public:
        /// The table, the columns of the rows to hand back (column references
        /// to the target table) and the coalesce flag.
        ETInsertDefaultsModifiedRows(DSIExtExecutorContext* in_context,
                                     Support::AutoPtr<ETTable> in_table,
                                     AEValueList* in_modifiedRowsColumns,
                                     bool in_coalesce);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_INSERT_DEFAULTS_MODIFIED_ROWS; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETInsertDefaultsModifiedRows"); }
    };
}
}
