// AEDefault: the DEFAULT keyword among the values of an INSERT or UPDATE. It
// has no type of its own: it reports its target column's type, which it
// borrows.
#pragma once

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEDefault : public AETerminalExprT<AEValueExpr>
    {
    public:
        AEDefault() = default;
        ~AEDefault() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEDefault* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_DEFAULT; }
        quarn_wstring GetLogString() const override;

        AE_OVERRIDE_DOWNCAST(Default)

        /// The target column's type; refused until it is set.
        Support::SqlTypeMetadata* GetMetadata() override;

        /// Borrows the target column's type: the node never deletes it.
        void SetMetadata(Support::SqlTypeMetadata* in_metadata) { m_targetMetadata = in_metadata; }

    private:
        AEDefault(const AEDefault& in_other);

        Support::SqlTypeMetadata* m_targetMetadata = nullptr;
    };
}
}
