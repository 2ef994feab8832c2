// AEProject: the select list of a query: its output columns are the value
// expressions of its projection list, computed over the rows of its input.
#pragma once

#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEProject : public AEUnaryRelationalExpr
    {
    public:
        /// Takes both over; a null projection list is refused.
        AEProject(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AEValueList> in_projList);

        ~AEProject() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEProject* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_PROJECT; }
        quarn_wstring GetLogString() const override;

        /// 0 the input, 1 the projection list.
        quarn_uint32 GetChildCount() const override { return 2; }
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;

        /// The projection list alone: the input's columns are not referred to from here.
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;

        /// The number of projected expressions; a list wider than the column
        /// numbering is an SQL error.
        quarn_uint16 GetColumnCount() override;

        /// The projected expression's own column face.
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        DSIExtIndexMetadataList* GetIndexes() override;

        /// Column in_column is the projected expression of that number, not
        /// the operand's column of that number: a bare column tells its own
        /// relation; the columns an expression reads are registered with
        /// their relations, which the result factory marks needed.
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override;

        AE_OVERRIDE_DOWNCAST(Project)

        AEValueList* GetProjectionList() const { return m_projList.Get(); }

    private:
        AEProject(const AEProject& in_other);

        Support::AutoPtr<AEValueList> m_projList;
    };
}
}
