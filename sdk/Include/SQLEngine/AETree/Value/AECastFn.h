// AECastFn: the CAST form of a scalar-function call, which adds the format
// string of a FORMAT clause.
#pragma once

#include "SQLEngine/AETree/Value/AEScalarFn.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECastFn : public AEScalarFn
    {
    public:
        AECastFn(const quarn_wstring& in_scalarFnName,
                 QRScalarFnId in_scalarFnId,
                 Support::AutoPtr<Support::SqlTypeMetadata> in_scalarMetadata,
                 Support::AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata,
                 Support::SharedPtr<AEValueList> in_arguments,
                 AESqlTypeMetadataList& io_argsMetadata,
                 const quarn_wstring& in_format);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AECastFn* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_CAST_FN; }
        quarn_wstring GetLogString() const override;
        bool IsEqual(const AENode* in_another) const override;

        AE_OVERRIDE_DOWNCAST(CastFn)

        /// The FORMAT clause's string; empty without one.
        virtual const quarn_wstring& GetFormat() const { return m_format; }

    private:
        AECastFn(const AECastFn& in_other) = default;

        quarn_wstring m_format;
    };
}
}
