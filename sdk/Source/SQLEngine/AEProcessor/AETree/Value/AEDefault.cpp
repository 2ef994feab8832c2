// AEDefault: DEFAULT with its target column's type.
#include "SQLEngine/AETree/Value/AEDefault.h"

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
            // Only a column written by INSERT, UPDATE or MERGE gives DEFAULT
            // a type: anywhere else (a condition, a select list) it stands
            // for nothing.
            QR_THROW(QRSqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                          quarn_wstring(u"DefaultWithoutTargetColumn")));
        }
        return m_targetMetadata;
    }
}
}
