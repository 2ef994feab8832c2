// AENull: the NULL keyword as a value; a one-character wide character type
// until its surroundings decide otherwise.
#pragma once

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENull : public AETerminalExprT<AEValueExpr>
    {
    public:
        AENull();

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AENull* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_NULL; }
        quarn_wstring GetLogString() const override;

        /// Made on the first request and kept.
        Support::SqlTypeMetadata* GetMetadata() override;

    private:
        AENull(const AENull& in_other);
    };
}
}
