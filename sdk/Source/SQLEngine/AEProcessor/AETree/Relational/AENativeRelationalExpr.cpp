// AENativeRelationalExpr: a native query used as a table.
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEListChildT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// A column list of its own with copies of every column's descriptions.
    Support::AutoPtr<DSI::IColumns> CopyNativeColumns(DSI::IColumns* in_columns)
    {
        if (nullptr == in_columns)
        {
            return nullptr;
        }
        Support::AutoPtr<DSI::DSIResultSetColumns> copy(new DSI::DSIResultSetColumns(true));
        const quarn_uint16 count = in_columns->GetColumnCount();
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            DSI::DSIColumn* column = in_columns->GetColumn(i);
            copy->AddColumn(Support::AutoPtr<DSI::DSIColumn>(
                new DSI::DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata>(column->GetMetadata()->Clone()),
                                   Support::AutoPtr<DSI::DSIColumnMetadata>(column->GetColumnMetadata()->Clone()))));
        }
        return copy;
    }
}

    AENativeRelationalExpr::AENativeRelationalExpr(Support::SharedPtr<DSIExtNativeResultSet> in_nativeResultSet,
                                                   Support::SharedPtr<AEValueList> in_paramList,
                                                   AESqlTypeMetadataList& io_paramMetadata,
                                                   const std::vector<quarn_wstring>& in_paramNames,
                                                   Support::AutoPtr<DSI::IColumns> in_resultColumns)
        : m_paramList(std::move(in_paramList)),
          m_nativeResultSet(std::move(in_nativeResultSet)),
          m_resultColumns(std::move(in_resultColumns)),
          m_paramNames(in_paramNames)
    {
        if (m_paramList.IsNull() || !m_resultColumns)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint16 declared = m_resultColumns->GetColumnCount();
        m_dataNeededCols.assign(declared, false);
        m_fetchColumnsFromResultSet = (0 == declared);
        m_paramList->SetParent(this);
        m_paramMetadata.swap(io_paramMetadata);
        SetColumns();
        if (m_fetchColumnsFromResultSet)
        {
            m_dataNeededCols.resize(m_resultColumns->GetColumnCount(), false);
        }
    }

    AENativeRelationalExpr::AENativeRelationalExpr(const AENativeRelationalExpr& in_other)
        : AERelationalExpr(in_other),
          m_nativeResultSet(in_other.m_nativeResultSet),
          m_paramMetadata(CloneMetadataList(in_other.m_paramMetadata)),
          m_resultColumns(CopyNativeColumns(in_other.m_resultColumns.Get())),
          m_paramNames(in_other.m_paramNames),
          m_dataNeededCols(in_other.m_dataNeededCols),
          m_fetchColumnsFromResultSet(in_other.m_fetchColumnsFromResultSet)
    {
        if (!in_other.m_paramList.IsNull())
        {
            m_paramList.Reset(in_other.m_paramList->Clone());
            m_paramList->SetParent(this);
        }
    }

    AENativeRelationalExpr::~AENativeRelationalExpr() = default;

    void AENativeRelationalExpr::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitNativeRelationalExpr(this); }

    AENativeRelationalExpr* AENativeRelationalExpr::Clone() const { return new AENativeRelationalExpr(*this); }

    quarn_wstring AENativeRelationalExpr::GetLogString() const { return quarn_wstring(u"AENativeRelationalExpr: "); }

    quarn_uint32 AENativeRelationalExpr::GetChildCount() const { return m_paramList.IsNull() ? 0 : 1; }

    const AENode* AENativeRelationalExpr::GetChild(quarn_uint32 in_index) const
    {
        return detail::ListChild(m_paramList.Get(), in_index);
    }

    AENode* AENativeRelationalExpr::GetChild(quarn_uint32 in_index) { return detail::ListChild(m_paramList.Get(), in_index); }

    void AENativeRelationalExpr::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        io_pointers.push_back(m_paramList.Get());
    }

    const Support::SharedPtr<DSIExtNativeResultSet>& AENativeRelationalExpr::GetNativeResultSet() const
    {
        if (m_nativeResultSet.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetNativeResultSet");
        }
        return m_nativeResultSet;
    }

    AEValueList* AENativeRelationalExpr::GetParamList() const
    {
        if (m_paramList.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetParamList");
        }
        return m_paramList->GetAsValueList();
    }

    DSI::IColumns* AENativeRelationalExpr::GetResultColumns() const
    {
        if (!m_resultColumns)
        {
            AE_THROW_INVALID_AET();
        }
        return m_resultColumns.Get();
    }

    quarn_uint16 AENativeRelationalExpr::GetColumnCount() { return GetResultColumns()->GetColumnCount(); }

    DSI::IColumn* AENativeRelationalExpr::GetColumn(quarn_uint16 in_column) { return GetResultColumns()->GetColumn(in_column); }

    void AENativeRelationalExpr::SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded)
    {
        QUARN_ASSERT(in_column < m_dataNeededCols.size());
        m_dataNeededCols[in_column] = in_isNeeded;
    }

    void AENativeRelationalExpr::SetColumns()
    {
        if (!m_fetchColumnsFromResultSet)
        {
            return;
        }
        const quarn_uint16 previous = m_resultColumns ? m_resultColumns->GetColumnCount() : 0;
        m_resultColumns.Reset(GetNativeResultSet()->GetResultColumns(m_paramList.Get()));
        if (!m_resultColumns || ((0 != previous) && (m_resultColumns->GetColumnCount() != previous)))
        {
            QR_THROW_LOGIC_ERROR();
        }
    }

    void AENativeRelationalExpr::RefreshParamMetadata()
    {
        GetNativeResultSet()->GetParameterMetadata(m_paramMetadata, false);
        SetColumns();
    }

    void AENativeRelationalExpr::Validate()
    {
        if (m_nativeResultSet.IsNull() || m_paramList.IsNull() || !m_resultColumns)
        {
            AE_THROW_INVALID_AET();
        }
        AEUtils::CheckNativeParameterForNullMetadata(ViewMetadataList(m_paramMetadata));
        AERelationalExpr::Validate();
    }
}
}
