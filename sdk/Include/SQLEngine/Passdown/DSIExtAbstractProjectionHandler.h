// DSIExtAbstractProjectionHandler: a data source's handler of a projection
// directly over one of its tables.  Passdown offers each select-list item to
// the data source (DSIExtProjectValPassdownVisitor): a plain column of the
// table is always told through PassdownColumn, any other value kind through
// its own operation, which answers whether the data source computes the
// value itself as one result column.  Whatever an item left to the engine
// needs from the table is told column by column, so the answered table
// carries every column the rest of the query reads.
#pragma once

#include <map>
#include <vector>

#include "SQLEngine/AETree/AENodeDeclarations.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    class AETable;

    class DSIExtAbstractProjectionHandler : public DSIExtOperatorHandler
    {
    public:
        DSIExtAbstractProjectionHandler();
        ~DSIExtAbstractProjectionHandler() override;

        /// The table that replaces the projection when every item was taken;
        /// otherwise null, and the projection's items now read the answered
        /// table (its operand), or stay as they were when nothing was taken.
        virtual Support::AutoPtr<AERelationalExpr> Passdown(AEProject* in_node);

        /// The table restricted to what was passed down, or null.
        virtual Support::SharedPtr<DSIExtResultSet> TakeResult() = 0;

        // Each answers whether the data source takes the value whole; the
        // alias is the item's AS name, or null.
        virtual bool PassdownAdd(AEAdd* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownBooleanValueExpr(AEBooleanValueExpr* in_node, const quarn_wstring* in_alias);
        /// Told for every column of the table the result must carry; the
        /// answer is not used.
        virtual bool PassdownColumn(AEColumn* in_node, const quarn_wstring* in_alias) = 0;
        virtual bool PassdownCountStarAggrFunction(AECountStarAggrFunction* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownCustomScalarFn(AECustomScalarFn* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownDivide(AEDivide* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownIntervalLiteral(AEIntervalLiteral* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownLiteral(AELiteral* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownMultiply(AEMultiply* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownNativeValueExpr(AENativeValueExpr* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownNegate(AENegate* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownNull(AENull* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownParameter(AEParameter* in_node, const quarn_wstring* in_alias);
        /// Also CAST and CONVERT.
        virtual bool PassdownScalarFn(AEScalarFn* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownSearchedCase(AESearchedCase* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownSimpleCase(AESimpleCase* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownSubtract(AESubtract* in_node, const quarn_wstring* in_alias);
        virtual bool PassdownValueSubQuery(AEValueSubQuery* in_node, const quarn_wstring* in_alias);

    protected:
        /// The table under the projection, set by Passdown.
        Support::SharedPtr<DSIExtResultSet> m_table;

    private:
        friend class DSIExtProjectValPassdownVisitor;

        static constexpr quarn_uint16 NOT_A_COLUMN = 65535;

        /// A column of the handler's table was told: the next output
        /// position is its own.
        void RecordColumn(quarn_uint16 in_column);

        void NameNewTable(AEProject* in_node, AETable* in_oldTable, AETable* in_newTable);
        void UpdateProjectList(AEValueList* io_list, quarn_uint32 in_position, AETable* in_oldTable,
                               AETable* in_newTable);

        quarn_uint16 m_nextOutputColumn;
        /// Table column index to its output position (the later one when a
        /// column was told twice).
        std::map<quarn_uint16, quarn_uint16> m_columnMap;
        /// Select-list position of a taken item to its output position.
        std::map<quarn_uint16, quarn_uint16> m_itemMap;
        /// For each output position, the table column it carries, or
        /// NOT_A_COLUMN for a value the data source computes.
        std::vector<quarn_uint16> m_outputColumns;
    };

    /// Offers one select-list item to a projection handler; used by the
    /// handler's Passdown only.
    class DSIExtProjectValPassdownVisitor : public AENodeVisitor
    {
    public:
        explicit DSIExtProjectValPassdownVisitor(DSIExtAbstractProjectionHandler* in_handler);

        /// Whether the handler took the value whole.  A value it did not
        /// take has the table columns it reads told to the handler.
        bool Passdown(AEValueExpr* in_node);

        /// Tells the handler every column of a data-source table below the
        /// node that it does not know yet.
        void PassdownAllColumns(AEValueExpr* in_node);

        void VisitAdd(AEAdd* in_node) override;
        void VisitBooleanValue(AEBooleanValueExpr* in_node) override;
        void VisitCastFn(AECastFn* in_node) override;
        void VisitColumn(AEColumn* in_node) override;
        void VisitCountStarAggrFunction(AECountStarAggrFunction* in_node) override;
        void VisitCustomScalarFn(AECustomScalarFn* in_node) override;
        void VisitDivide(AEDivide* in_node) override;
        void VisitIntervalLiteral(AEIntervalLiteral* in_node) override;
        void VisitLiteral(AELiteral* in_node) override;
        void VisitMultiply(AEMultiply* in_node) override;
        void VisitNativeValueExpr(AENativeValueExpr* in_node) override;
        void VisitNegate(AENegate* in_node) override;
        void VisitNull(AENull* in_node) override;
        void VisitParameter(AEParameter* in_node) override;
        void VisitRename(AERename* in_node) override;
        void VisitScalarFn(AEScalarFn* in_node) override;
        void VisitSearchedCase(AESearchedCase* in_node) override;
        void VisitSimpleCase(AESimpleCase* in_node) override;
        void VisitSubtract(AESubtract* in_node) override;
        void VisitValueSubQuery(AEValueSubQuery* in_node) override;

    private:
        DSIExtAbstractProjectionHandler* m_handler;
        bool m_answer;
    };
}
}
