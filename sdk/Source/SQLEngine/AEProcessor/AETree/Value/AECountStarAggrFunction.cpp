// AECountStarAggrFunction: COUNT(*).
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    AECountStarAggrFunction::AECountStarAggrFunction()
    {
        m_colMetadata->m_name = quarn_wstring(u"COUNT");
        m_colMetadata->m_nullable = 0;
    }

    AECountStarAggrFunction::AECountStarAggrFunction(const AECountStarAggrFunction& in_other)
        : AETerminalExprT<AEValueExpr>(in_other)
    {
        m_typeMetadata.Reset();
    }

    void AECountStarAggrFunction::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCountStarAggrFunction(this); }

    AECountStarAggrFunction* AECountStarAggrFunction::Clone() const { return new AECountStarAggrFunction(*this); }

    quarn_wstring AECountStarAggrFunction::GetLogString() const { return quarn_wstring(u"AECountStarAggrFunction"); }

    Support::SqlTypeMetadata* AECountStarAggrFunction::GetMetadata()
    {
        if (m_typeMetadata.IsNull())
        {
            m_typeMetadata.Reset(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
                                     ->CreateNewSqlTypeMetadata(SQL_BIGINT, false, Support::TDW_BUFFER_OWNED));
        }
        return m_typeMetadata.Get();
    }
}
}
