// AESetClauseList: the assignments of a SET list in statement order.
#pragma once

#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"

namespace Quarn
{
namespace SQLEngine
{
    using AESetClauseListBase = AENodeListT<AENode, AESetClause, Support::SharedPtr<AESetClause>>;

    class AESetClauseList : public AESetClauseListBase
    {
    public:
        AESetClauseList() = default;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESetClauseList* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_SETCLAUSELIST; }
        quarn_wstring GetLogString() const override;

        /// "DuplicatedUpdateColumnName" with the name of the first column
        /// assigned a second time (by resolved name, exact code units); then
        /// every clause's own validation. The list must not be empty.
        void Validate() override;

        AE_OVERRIDE_DOWNCAST(SetClauseList)

        AESetClause* GetClause(quarn_uint32 in_index) { return GetChild(in_index)->GetAsSetClause(); }

    private:
        AESetClauseList(const AESetClauseList& in_other);
    };
}
}
