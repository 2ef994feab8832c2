// AERename: an expression under an alias (expr AS name). The name and the
// label are the alias; every other part of the description follows the
// operand, refreshed whenever the description is read.
#pragma once

#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AERename : public AEUnaryValueExpr
    {
    public:
        /// The operand is required; an empty name is an invalid argument.
        AERename(Support::SharedPtr<AEValueExpr> in_operand, const quarn_wstring& in_name);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AERename* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_RENAME; }
        quarn_wstring GetLogString() const override;

        AE_OVERRIDE_DOWNCAST(Rename)

        /// The operand's description under the alias.
        DSI::DSIColumnMetadata* GetColumnMetadata() override;

        /// The operand's: an alias names the result, not the column read.
        quarn_wstring GetBaseColumnName() override;
        quarn_wstring GetBaseTableName() override;

        /// Gives the node its alias as name and label; empty is refused.
        void SetName(const quarn_wstring& in_name);

        /// The alias.
        const quarn_wstring& GetAlias() const { return m_colMetadata->m_name; }

    private:
        AERename(const AERename& in_other) = default;

        /// The operand as it is (signs included); the invalid-operation
        /// error of in_operation while the place is empty.
        AEValueExpr* Operand(const char* in_operation) const;
    };
}
}
