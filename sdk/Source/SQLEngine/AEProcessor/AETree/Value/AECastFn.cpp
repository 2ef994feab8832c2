// AECastFn: CAST with its optional format string.
#include "SQLEngine/AETree/Value/AECastFn.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    AECastFn::AECastFn(const quarn_wstring& in_scalarFnName,
                       QRScalarFnId in_scalarFnId,
                       Support::AutoPtr<Support::SqlTypeMetadata> in_scalarMetadata,
                       Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata,
                       Support::SharedPtr<AEValueList> in_arguments,
                       AESqlTypeMetadataList& io_argsMetadata,
                       const quarn_wstring& in_format)
        : AEScalarFn(in_scalarFnName, in_scalarFnId, std::move(in_scalarMetadata), std::move(in_columnMetadata),
                     std::move(in_arguments), io_argsMetadata),
          m_format(in_format)
    {
    }

    void AECastFn::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCastFn(this); }

    AECastFn* AECastFn::Clone() const { return new AECastFn(*this); }

    quarn_wstring AECastFn::GetLogString() const
    {
        quarn_wstring text(u"AECastFn: ");
        if (0 < m_format.GetLength())
        {
            // The format as a quoted text: an inner quote is doubled, so the
            // dump shows where the format ends.
            quarn_wstring quoted(m_format);
            quoted.Replace(quarn_wstring(u"\""), quarn_wstring(u"\"\""));
            text += quarn_wstring(u"FORMAT: \"") + quoted + quarn_wstring(u"\"");
        }
        return text;
    }

    bool AECastFn::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        return (AE_NT_VX_CAST_FN == in_another->GetNodeType()) && AEScalarFn::IsEqual(in_another) &&
               (m_format == in_another->GetAsValueExpr()->GetAsScalarFn()->GetAsCastFn()->GetFormat());
    }
}
}
