// ETNativeValueExpr: a native value, computed by the data engine at each Open.
#include "SQLEngine/ETree/Value/ETNativeValueExpr.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Value/DSIExtInputParameterValue.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    ETNativeValueExpr::ETNativeValueExpr(Support::SharedPtr<DSIExtNativeValueExpr> in_nativeValue,
                                         const AESqlTypeMetadataList& in_paramMetadata,
                                         const std::vector<quarn_wstring>& in_paramNames,
                                         Support::AutoPtr<ETValueList> in_arguments) :
        m_nativeValue(std::move(in_nativeValue)),
        m_paramMetadata(CloneMetadataList(in_paramMetadata)),
        m_arguments(std::move(in_arguments)),
        m_paramNames(in_paramNames)
    {
        if (m_nativeValue.IsNull() || m_arguments.IsNull() || (m_paramNames.size() != m_paramMetadata.size()) ||
            (m_arguments->GetChildCount() < m_paramMetadata.size()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETNativeValueExpr::~ETNativeValueExpr() = default;

    void ETNativeValueExpr::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitNativeValueExpr(this);
    }

    void ETNativeValueExpr::Open()
    {
        if (m_isOpen)
        {
            QR_THROW_LOGIC_ERROR();
        }
        m_arguments->Open();
        std::vector<Support::AutoPtr<DSIExtNamedInputParameterValue>> values;
        values.reserve(m_paramMetadata.size());
        std::vector<DSIExtNamedInputParameterValue*> view;
        view.reserve(m_paramMetadata.size());
        for (quarn_size_t i = 0; i < m_paramMetadata.size(); ++i)
        {
            values.emplace_back(
                new DSIExtNamedInputParameterValue(m_paramNames[i], m_paramMetadata[i].Get(), m_arguments->GetChild(i)));
            view.push_back(values.back().Get());
        }
        try
        {
            m_nativeResult = m_nativeValue->Execute(view);
        }
        catch (...)
        {
            m_arguments->Close();
            throw;
        }
        m_isOpen = true;
    }

    void ETNativeValueExpr::Close()
    {
        m_isOpen = false;
        m_arguments->Close();
    }

    bool ETNativeValueExpr::RetrieveData(ETDataRequest& io_request)
    {
        if (!m_nativeResult)
        {
            QR_THROW_INVALID_OPERATION("RetrieveData");
        }
        return m_nativeResult->RetrieveData(io_request);
    }

    bool ETNativeValueExpr::ProvidesMetadata(const Support::SqlTypeMetadata* in_expected)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> supplied;
        if (!m_nativeValue->ProvidesMetadata(in_expected, supplied) || supplied.IsNull())
        {
            return false;
        }
        m_nativeMetadata = std::move(supplied);
        return true;
    }
}
}
