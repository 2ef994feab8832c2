// ETTableConstructor: rows of value expressions.
#include "SQLEngine/ETree/Relational/ETTableConstructor.h"

#include <cstring>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETConversionRules.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/IValueMaterializer.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Serves a fixed list of rows whose cells are value expressions. AddRow appends each row's
    // expressions to one flat list, row after row, and the row count is that list's length divided
    // by the column count. The cursor m_currentRow counts from 1, with 0 meaning before the first
    // row, and GetValueIndex turns it and a column into a place in the list. A successful move
    // must therefore come before RetrieveData or MarkCell.
    ETTableConstructor::ETTableConstructor(Support::AutoPtr<DSI::IColumns> in_columns) :
        m_values(new ETValueList()), m_tableColumns(std::move(in_columns)), m_currentRow(0), m_numColumns(0)
    {
        if (m_tableColumns.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_numColumns = m_tableColumns->GetColumnCount();
        // The column count is the divisor in GetRowTotal, so it must not be zero.
        QUARN_ASSERT(m_numColumns);
    }

    ETTableConstructor::~ETTableConstructor() = default;

    // The row must have exactly as many values as there are columns, or each later row would be
    // shifted in the flat list. Values are appended in column order, which GetValueIndex depends
    // on.
    void ETTableConstructor::AddRow(AEValueList* in_row, IValueMaterializer* in_materializer)
    {
        QUARN_ASSERT(in_row);
        QUARN_ASSERT(in_materializer);
        QUARN_ASSERT(in_row->GetChildCount() == m_numColumns);
        for (quarn_uint16 column = 0; column < m_numColumns; ++column)
        {
            AEValueExpr* aeValue = in_row->GetChild(column)->GetAsValueExpr();
            Support::AutoPtr<ETValueExpr> value = in_materializer->MaterializeValueExpr(aeValue);
            if (value.IsNull())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            const ETNodeType type = value->GetNodeType();
            // DEFAULT and NULL nodes carry no typed value to convert; the others are fitted to the
            // metadata of their target column.
            if ((ET_NT_DEFAULT != type) && (ET_NT_NULL != type))
            {
                ETConversionRules::AddConversionNode(aeValue, GetColumn(column)->GetMetadata(), value,
                                                     in_materializer->GetExecutorContext()->GetWarningListener(),
                                                     false, in_materializer->GetParentConnection());
            }
            // Ownership passes from the local pointer to the list's shared pointer; Detach keeps
            // the two from both deleting the node.
            m_values->AppendNode(Support::SharedPtr<ETValueExpr>(value.Detach()));
        }
    }

    void ETTableConstructor::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitTableConstructor(this);
    }

    ETNode* ETTableConstructor::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_values.Get();
    }

    quarn_uint64 ETTableConstructor::GetRowTotal() const
    {
        // A remainder would mean that a row is incomplete. With three columns, six values make two
        // rows.
        QUARN_ASSERT(0 == m_values->GetChildCount() % m_numColumns);
        return m_values->GetChildCount() / m_numColumns;
    }

    quarn_size_t ETTableConstructor::GetValueIndex(quarn_uint16 in_column) const
    {
        QUARN_ASSERT(m_currentRow);
        // With three columns, row 2 and column 1 give 3 * (2 - 1) + 1 = 4, the fifth value in the
        // list. The widening cast makes the product use the size type. Row 0 would underflow,
        // hence the assertion above.
        const quarn_size_t index = static_cast<quarn_size_t>(m_numColumns) * (m_currentRow - 1) + in_column;
        QUARN_ASSERT(in_column < m_numColumns);
        QUARN_ASSERT(index < m_values->GetChildCount());
        return index;
    }

    void ETTableConstructor::Open(const Context&)
    {
        m_values->Open();
        // The cursor must already be at the start; Close and Reset both return it there, so one of
        // them has to come between two runs.
        QUARN_ASSERT(0 == m_currentRow);
    }

    void ETTableConstructor::Close()
    {
        m_values->Close();
        m_currentRow = 0;
    }

    void ETTableConstructor::Reset()
    {
        m_values->Reset();
        m_currentRow = 0;
    }

    DSI::IColumn* ETTableConstructor::GetColumn(quarn_uint16 in_column) { return m_tableColumns->GetColumn(in_column); }

    bool ETTableConstructor::GetRowCount(quarn_uint64& out_rowCount)
    {
        out_rowCount = GetRowTotal();
        return true;
    }

    bool ETTableConstructor::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return m_values->RetrieveData(GetValueIndex(in_column), io_request);
    }

    bool ETTableConstructor::MarkCell(quarn_uint16 in_column) { return m_values->MarkCell(GetValueIndex(in_column)); }

    bool ETTableConstructor::DoMove(const ETMoveRequest&)
    {
        // The request is ignored: each call steps one row forward. At the end the cursor stays on
        // the last row, and further calls keep returning false.
        if (m_currentRow < GetRowTotal())
        {
            ++m_currentRow;
            return true;
        }
        return false;
    }

    void ETTableConstructor::GetBookmark(quarn_uint8* out_bookmark)
    {
        QUARN_ASSERT(out_bookmark);
        std::memcpy(out_bookmark, &m_currentRow, sizeof(m_currentRow));
    }

    void ETTableConstructor::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        QUARN_ASSERT(in_bookmark);
        quarn_uint64 row = 0;
        std::memcpy(&row, in_bookmark, sizeof(row));
        // Zero means before the first row and is no valid target; it and numbers past the last row
        // leave the cursor where it was, without an error.
        if ((0 != row) && (row <= GetRowTotal()))
        {
            m_currentRow = row;
        }
    }
}
}
