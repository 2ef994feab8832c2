// ETUnpivot: one row per group definition for each operand row.
#include "SQLEngine/ETree/Relational/ETUnpivot.h"

#include <cstring>
#include <limits>
#include <utility>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The group number that follows the operand's bookmark.
    constexpr quarn_uint16 GROUP_BOOKMARK_SIZE = sizeof(quarn_uint16);
}

    ETUnpivot::ETUnpivot(Support::AutoPtr<ETRelationalExpr> in_operand,
                         Support::AutoPtr<ETUnpivotGroupDefinitionList> in_groupDefinitions,
                         const std::vector<quarn_int32>& in_columnKinds,
                         const std::vector<quarn_uint16>& in_retrievalColumnMapping,
                         Support::AutoPtr<DSI::IColumns> in_columns) :
        m_operand(std::move(in_operand)),
        m_groupDefinitions(std::move(in_groupDefinitions)),
        m_columnTypes(in_columnKinds),
        m_retrievalColumnMapping(in_retrievalColumnMapping),
        m_unpivotColumns(std::move(in_columns)),
        m_groupCount(0),
        m_currentGroup(-1),
        m_currentDefinition(nullptr)
    {
        if (m_operand.IsNull() || m_groupDefinitions.IsNull() || m_unpivotColumns.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_size_t groups = m_groupDefinitions->GetChildCount();
        const quarn_size_t columns = m_unpivotColumns->GetColumnCount();
        if ((0 == groups) || (groups > static_cast<quarn_size_t>(std::numeric_limits<quarn_int16>::max())) ||
            (m_columnTypes.size() != columns) || (m_retrievalColumnMapping.size() != columns))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_groupCount = static_cast<quarn_int16>(groups);
        // Every index is checked here, so a read of any row names what exists.
        const quarn_uint16 operandColumns = m_operand->GetColumnCount();
        for (quarn_size_t c = 0; c < columns; ++c)
        {
            const quarn_uint16 index = m_retrievalColumnMapping[c];
            for (quarn_size_t g = 0; g < groups; ++g)
            {
                ETUnpivotGroupDefinition* group = m_groupDefinitions->GetChild(g);
                switch (m_columnTypes[c])
                {
                    case PASS_THROUGH_COLUMN:
                        if (index >= operandColumns)
                        {
                            QR_THROW_INVALID_ARGUMENT();
                        }
                        break;
                    case MEASURE_COLUMN:
                        if (group->GetOperandColumn(index) >= operandColumns)
                        {
                            QR_THROW_INVALID_ARGUMENT();
                        }
                        break;
                    case UNPIVOT_COLUMN:
                        if (group->HasLabelValues() && (index >= group->GetChild(0)->GetChildCount()))
                        {
                            QR_THROW_INVALID_ARGUMENT();
                        }
                        break;
                    default:
                        QR_THROW_INVALID_ARGUMENT();
                }
            }
        }
    }

    ETUnpivot::~ETUnpivot() = default;

    void ETUnpivot::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitUnpivot(this);
    }

    ETNode* ETUnpivot::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    void ETUnpivot::Open(const Context& in_context)
    {
        // The operand's rows multiply here: a limit above says nothing of them.
        m_operand->Open(Context::ForCursorType(in_context.GetCursorType()));
        m_groupDefinitions->Open();
        SetCurrentGroup(-1);
    }

    void ETUnpivot::SetCurrentGroup(quarn_int16 in_group)
    {
        m_currentGroup = in_group;
        m_currentDefinition =
            (0 <= in_group) ? m_groupDefinitions->GetChild(static_cast<quarn_size_t>(in_group)) : nullptr;
    }

    void ETUnpivot::Close()
    {
        m_operand->Close();
        m_groupDefinitions->Close();
    }

    void ETUnpivot::Reset()
    {
        m_operand->Reset();
        SetCurrentGroup(-1);
    }

    DSI::IColumn* ETUnpivot::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_unpivotColumns->GetColumn(in_column);
    }

    quarn_uint16 ETUnpivot::GetColumnCount() const { return m_unpivotColumns->GetColumnCount(); }

    bool ETUnpivot::GetDataNeeded(quarn_uint16 in_column)
    {
        if (in_column >= m_columnTypes.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (PASS_THROUGH_COLUMN == m_columnTypes[in_column])
        {
            return m_operand->GetDataNeeded(m_retrievalColumnMapping[in_column]);
        }
        return true;
    }

    bool ETUnpivot::GetRowCount(quarn_uint64& out_rowCount)
    {
        quarn_uint64 operandRows = 0;
        if (!m_operand->GetRowCount(operandRows))
        {
            return false;
        }
        const quarn_uint64 groups = static_cast<quarn_uint64>(m_groupCount);
        if (operandRows > std::numeric_limits<quarn_uint64>::max() / groups)
        {
            return false;
        }
        out_rowCount = operandRows * groups;
        return true;
    }

    bool ETUnpivot::DoMove(const ETMoveRequest& in_request)
    {
        if (DSI::DSI_DIR_NEXT != in_request.m_direction)
        {
            QR_THROW_INVALID_OPERATION("DoMove");
        }
        if ((0 <= m_currentGroup) && (m_currentGroup < m_groupCount - 1))
        {
            SetCurrentGroup(static_cast<quarn_int16>(m_currentGroup + 1));
            return true;
        }
        if (!m_operand->Move(in_request))
        {
            return false;
        }
        SetCurrentGroup(0);
        return true;
    }

    bool ETUnpivot::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if ((in_column >= m_columnTypes.size()) || (in_column >= m_retrievalColumnMapping.size()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint16 index = m_retrievalColumnMapping[in_column];
        const quarn_int32 kind = m_columnTypes[in_column];
        if (PASS_THROUGH_COLUMN == kind)
        {
            return m_operand->RetrieveData(index, io_request);
        }
        if (nullptr == m_currentDefinition)
        {
            QR_THROW_INVALID_OPERATION("RetrieveData");
        }
        // The constructor checked every index against every group.
        if (MEASURE_COLUMN == kind)
        {
            return m_operand->RetrieveData(m_currentDefinition->GetOperandColumns()[index], io_request);
        }
        return m_currentDefinition->RetrieveData(index, io_request);
    }

    quarn_uint16 ETUnpivot::GetBookmarkSize() const
    {
        const quarn_uint16 operandSize = m_operand->GetBookmarkSize();
        if ((0 == operandSize) ||
            (operandSize > std::numeric_limits<quarn_uint16>::max() - GROUP_BOOKMARK_SIZE - 1))
        {
            return 0;
        }
        return static_cast<quarn_uint16>(operandSize + GROUP_BOOKMARK_SIZE);
    }

    void ETUnpivot::GetBookmark(quarn_uint8* out_bookmark)
    {
        if ((nullptr == out_bookmark) || (0 == GetBookmarkSize()))
        {
            QR_THROW_INVALID_OPERATION("GetBookmark");
        }
        m_operand->GetBookmark(out_bookmark);
        const quarn_uint16 group = static_cast<quarn_uint16>(m_currentGroup);
        std::memcpy(out_bookmark + m_operand->GetBookmarkSize(), &group, sizeof(group));
    }

    void ETUnpivot::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        if ((nullptr == in_bookmark) || (0 == GetBookmarkSize()))
        {
            QR_THROW_INVALID_OPERATION("GotoBookmark");
        }
        quarn_uint16 group = 0;
        std::memcpy(&group, in_bookmark + m_operand->GetBookmarkSize(), sizeof(group));
        if (static_cast<quarn_int32>(group) >= m_groupCount)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_operand->GotoBookmark(in_bookmark);
        SetCurrentGroup(static_cast<quarn_int16>(group));
    }
}
}
