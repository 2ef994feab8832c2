// ETNativeValueExpr: a value written in the data store's own language. Each
// Open evaluates the passed parameters and has the data engine's native value
// compute the value, which RetrieveData then delivers.
#pragma once

#include <vector>

#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "SQLEngine/Core/DSIExtNativeValueExpr.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETNativeValueExpr : public ETValueExpr
    {
    public:
        /// Keeps a reference to the native value and copies of the parameter
        /// types and names. A null native value or argument list, or names
        /// and types of different counts, throw the invalid-argument error.
        ETNativeValueExpr(Support::SharedPtr<DSIExtNativeValueExpr> in_nativeValue,
                          const AESqlTypeMetadataList& in_paramMetadata, const std::vector<quarn_wstring>& in_paramNames,
                          Support::AutoPtr<ETValueList> in_arguments);
        ~ETNativeValueExpr() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_NATIVE_VALUE_EXPR; }
        quarn_size_t GetChildCount() const override { return m_arguments->GetChildCount(); }
        ETNode* GetChild(quarn_size_t in_index) const override { return m_arguments->GetChild(in_index); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETNativeValueExpr"); }

        /// Computes the value anew; an open node throws the logic error.
        void Open() override;

        /// Closes the arguments; the computed value stays until the next Open.
        void Close() override;

        /// Resets the arguments only.
        void Reset() override { m_arguments->Reset(); }
        bool IsOpen() const override { return m_isOpen; }

        /// Before the first Open the invalid-operation error "RetrieveData".
        bool RetrieveData(ETDataRequest& io_request) override;

        const ETNativeValueExpr* GetAsNativeValueExpr() const override { return this; }
        ETNativeValueExpr* GetAsNativeValueExpr() override { return this; }

        /// Whether the native value comes in a type of its own for the
        /// expected one; that type is kept as the native metadata.
        virtual bool ProvidesMetadata(const Support::SqlTypeMetadata* in_expected);
        virtual const Support::SqlTypeMetadata* GetNativeMetadata() const { return m_nativeMetadata.Get(); }

    private:
        Support::SharedPtr<DSIExtNativeValueExpr> m_nativeValue;
        AESqlTypeMetadataList m_paramMetadata;
        Support::AutoPtr<ETValueList> m_arguments;
        std::vector<quarn_wstring> m_paramNames;
        Support::AutoPtr<Support::SqlTypeMetadata> m_nativeMetadata;
        Support::AutoPtr<DSIExtNativeValueResult> m_nativeResult;
        bool m_isOpen = false;
    };
}
}
