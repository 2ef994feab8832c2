// AEDefault: DEFAULT with its target column's type.
#include "SQLEngine/AETree/AEDefault.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AEDefault::AEDefault(const AEDefault& in_other)
        : AETerminalExprT<AEValueExpr>(in_other), m_targetMetadata(in_other.m_targetMetadata)
    {
    }

    AEDefault::~AEDefault() = default;

    void AEDefault::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitDefault(this); }

    AEDefault* AEDefault::Clone() const { return new AEDefault(*this); }

    quarn_wstring AEDefault::GetLogString() const { return quarn_wstring(u"AEDefault"); }

    Support::SqlTypeMetadata* AEDefault::GetMetadata()
    {
        if (nullptr == m_targetMetadata)
        {
            QR_THROW_INVALID_OPERATION("GetMetadata");
        }
        return m_targetMetadata;
    }
}
}
