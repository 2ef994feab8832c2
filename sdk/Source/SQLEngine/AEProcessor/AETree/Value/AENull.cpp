// AENull: the NULL constant.
#include "SQLEngine/AETree/Value/AENull.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    // The NULL constant describes itself as nullable and builds its type only when GetMetadata is
    // first asked. That type, a wide character of length 1, is kept in the node and handed out
    // again on later calls. A copy drops whatever type came over from its source and so goes
    // through the same first request itself.
    AENull::AENull()
    {
        m_colMetadata->m_collatingCoercibility = 0;
        // NULL is all it ever gives.
        m_colMetadata->m_nullable = SQL_NULLABLE;
        m_isNullValue = true;
    }

    AENull::AENull(const AENull& in_other) : AETerminalExprT<AEValueExpr>(in_other)
    {
        // A copy makes its own type on its first request.
        m_typeMetadata.Reset();
    }

    void AENull::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitNull(this); }

    AENull* AENull::Clone() const { return new AENull(*this); }

    quarn_wstring AENull::GetLogString() const { return quarn_wstring(u"AENull"); }

    Support::SqlTypeMetadata* AENull::GetMetadata()
    {
        if (m_typeMetadata.IsNull())
        {
            m_typeMetadata.Reset(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
                                     ->CreateNewSqlTypeMetadata(SQL_WCHAR, false, Support::TDW_BUFFER_OWNED));
            m_typeMetadata->SetLengthOrIntervalPrecision(1);
            // The octet length is that of one code unit, matching the length of 1: 2 bytes where a
            // code unit takes 2.
            m_typeMetadata->SetOctetLength(Support::EncodingInfo::GetNumBytesInCodeUnit(m_typeMetadata->GetEncoding()));
        }
        return m_typeMetadata.Get();
    }
}
}
