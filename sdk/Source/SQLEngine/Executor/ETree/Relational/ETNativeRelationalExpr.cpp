// ETNativeRelationalExpr: a native query's rows, read from the data engine's result.
#include "SQLEngine/ETree/Relational/ETNativeRelationalExpr.h"

#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Value/DSIExtInputParameterValue.h"
#include "SQLEngine/Core/DSIExtNativeResultSet.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    ETNativeRelationalExpr::ETNativeRelationalExpr(AENativeRelationalExpr* in_node, Support::AutoPtr<ETValueList> in_params) :
        m_params(std::move(in_params)), m_nativeBookmarkSize(0), m_nativeNode(in_node)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_nativeBookmarkSize = in_node->GetNativeResultSet()->GetBookmarkSize();
        m_conversionMetadata.resize(in_node->GetColumnCount());
        if (m_params.IsNull() || (in_node->GetParamNames().size() != in_node->GetParamMetadata().size()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETNativeRelationalExpr::~ETNativeRelationalExpr() = default;

    void ETNativeRelationalExpr::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitNativeRelationalExpr(this);
    }

    void ETNativeRelationalExpr::Open(const Context& in_context)
    {
        if (!m_nativeResult.IsNull())
        {
            QR_THROW_LOGIC_ERROR();
        }
        m_params->Open();
        Execute();
        if (m_nativeResult.IsNull())
        {
            QR_THROW_LOGIC_ERROR();
        }
        m_nativeResult->SetCursorType(in_context.GetCursorType());
    }

    void ETNativeRelationalExpr::Execute()
    {
        QUARN_ASSERT(!m_params.IsNull() && "!m_params.IsNull()");
        const AESqlTypeMetadataList& metadata = m_nativeNode->GetParamMetadata();
        const std::vector<quarn_wstring>& names = m_nativeNode->GetParamNames();
        std::vector<Support::AutoPtr<DSIExtNamedInputParameterValue>> values;
        values.reserve(metadata.size());
        for (quarn_size_t i = 0; i < metadata.size(); ++i)
        {
            values.emplace_back(new DSIExtNamedInputParameterValue(names.at(i), metadata[i].Get(), m_params->GetChild(i)));
        }
        std::vector<DSIExtNamedInputParameterValue*> view;
        view.reserve(values.size());
        for (const Support::AutoPtr<DSIExtNamedInputParameterValue>& value : values)
        {
            view.push_back(value.Get());
        }

        m_nativeResult = m_nativeNode->GetNativeResultSet()->Execute(view);
        if (m_nativeResult.IsNull())
        {
            QR_THROW_LOGIC_ERROR();
        }
        if (m_nativeResult->GetBookmarkSize() != m_nativeBookmarkSize)
        {
            QR_THROW_LOGIC_ERROR();
        }
        DSI::IColumns* columns = m_nativeResult->GetSelectColumns();
        const quarn_uint16 resultColumns = (nullptr == columns) ? 0 : columns->GetColumnCount();
        if (resultColumns < m_nativeNode->GetColumnCount())
        {
            QR_THROW_LOGIC_ERROR();
        }
        const std::vector<bool>& needed = m_nativeNode->GetDataNeededCols();
        for (quarn_size_t j = 0; j < needed.size(); ++j)
        {
            const quarn_uint16 column = static_cast<quarn_uint16>(j);
            m_nativeResult->SetDataNeeded(column, needed[j] && (column < resultColumns));
        }
    }

    void ETNativeRelationalExpr::Close()
    {
        if (m_nativeResult.IsNull())
        {
            return;
        }
        // The result is released even when closing a parameter fails.
        Support::SharedPtr<DSIExtResultSet> result = std::move(m_nativeResult);
        m_nativeResult = Support::SharedPtr<DSIExtResultSet>();
        m_params->Close();
        result->CloseCursor();
    }

    void ETNativeRelationalExpr::Reset()
    {
        if (m_nativeResult.IsNull())
        {
            QR_THROW_LOGIC_ERROR();
        }
        m_params->Reset();
        m_nativeResult->Reset();
    }

    quarn_uint16 ETNativeRelationalExpr::GetColumnCount() const { return m_nativeNode->GetColumnCount(); }

    DSI::IColumn* ETNativeRelationalExpr::GetColumn(quarn_uint16 in_column) { return m_nativeNode->GetColumn(in_column); }

    bool ETNativeRelationalExpr::GetRowCount(quarn_uint64& out_rowCount)
    {
        return !m_nativeResult.IsNull() && m_nativeResult->TryGetRowCount(out_rowCount);
    }

    bool ETNativeRelationalExpr::IsOffsetSupported() const
    {
        if (m_nativeResult.IsNull())
        {
            QR_THROW_LOGIC_ERROR();
        }
        return m_nativeResult->IsOffsetSupported();
    }

    DSIExtResultSet* ETNativeRelationalExpr::OpenResult(const char* in_operation) const
    {
        if (m_nativeResult.IsNull())
        {
            QR_THROW_INVALID_OPERATION(in_operation);
        }
        return m_nativeResult.Get();
    }

    bool ETNativeRelationalExpr::DoMove(const ETMoveRequest& in_request)
    {
        return OpenResult("DoMove")->Move(in_request.m_direction, in_request.m_offset);
    }

    bool ETNativeRelationalExpr::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return OpenResult("RetrieveData")
            ->RetrieveData(in_column, io_request.GetSqlData(), static_cast<quarn_signed_native>(io_request.GetOffset()),
                           static_cast<quarn_unsigned_native>(io_request.GetMaxSize()));
    }

    bool ETNativeRelationalExpr::MarkCell(quarn_uint16 in_column)
    {
        OpenResult("MarkCell")->MarkCell(&in_column);
        return false;
    }

    void ETNativeRelationalExpr::GetBookmark(quarn_uint8* out_bookmark)
    {
        if (m_nativeResult.IsNull())
        {
            QR_THROW_LOGIC_ERROR();
        }
        m_nativeResult->GetBookmark(out_bookmark);
    }

    void ETNativeRelationalExpr::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        if (m_nativeResult.IsNull())
        {
            QR_THROW_LOGIC_ERROR();
        }
        m_nativeResult->GotoBookmark(in_bookmark);
    }

    bool ETNativeRelationalExpr::NeedsConversion()
    {
        const quarn_uint16 count = m_nativeNode->GetColumnCount();
        std::vector<const Support::SqlTypeMetadata*> declared;
        declared.reserve(count);
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            declared.push_back(m_nativeNode->GetColumn(i)->GetMetadata());
        }
        return m_nativeNode->GetNativeResultSet()->NeedsConversion(declared, m_conversionMetadata);
    }
}
}
