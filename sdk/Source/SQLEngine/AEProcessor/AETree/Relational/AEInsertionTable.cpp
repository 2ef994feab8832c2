// AEInsertionTable: the rows of INSERT ... VALUES over the target columns.
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"

#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    AEInsertionTable::AEInsertionTable(Support::AutoPtr<DSI::IColumns> in_targetColumns,
                                       std::vector<Support::AutoPtr<AEValueList>>& in_rows)
        : m_targetColumns(in_targetColumns.Detach())
    {
        if (!m_targetColumns)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint32 columns = m_targetColumns->GetColumnCount();
        for (Support::AutoPtr<AEValueList>& row : in_rows)
        {
            if (row.IsNull())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            if (row->GetChildCount() != columns)
            {
                QR_THROW(QRSqlErrorException(
                    QR_ERR_INVALID_NUM_INSERT_VALUES,
                    Support::LocalizableStringVecBuilder(2)
                        .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(row->GetChildCount()))
                        .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(columns))
                        .GetParameters()));
            }
            row->SetParent(this);
            m_insertionRows.push_back(std::move(row));
        }
    }

    AEInsertionTable::AEInsertionTable(const AEInsertionTable& in_other)
        : AERelationalExpr(in_other), m_targetColumns(in_other.m_targetColumns)
    {
        for (const Support::AutoPtr<AEValueList>& row : in_other.m_insertionRows)
        {
            m_insertionRows.emplace_back(row->Clone());
            m_insertionRows.back()->SetParent(this);
        }
    }

    AEInsertionTable::~AEInsertionTable()
    {
        m_insertionRows.clear();
    }

    void AEInsertionTable::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitInsertionTable(this); }
    AEInsertionTable* AEInsertionTable::Clone() const { return new AEInsertionTable(*this); }
    quarn_wstring AEInsertionTable::GetLogString() const { return quarn_wstring(u"AEInsertionTable"); }

    const AENode* AEInsertionTable::GetChild(quarn_uint32 in_index) const
    {
        return const_cast<AEInsertionTable*>(this)->GetChild(in_index);
    }

    AENode* AEInsertionTable::GetChild(quarn_uint32 in_index)
    {
        if (in_index >= m_insertionRows.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_insertionRows[in_index].Get();
    }

    void AEInsertionTable::CollectChildPointers(std::vector<AENode*>& io_pointers)
    {
        for (Support::AutoPtr<AEValueList>& row : m_insertionRows)
        {
            io_pointers.push_back(row.Get());
        }
    }

    quarn_uint16 AEInsertionTable::GetColumnCount() { return m_targetColumns->GetColumnCount(); }

    DSI::IColumn* AEInsertionTable::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_targetColumns->GetColumn(in_column);
    }
}
}
