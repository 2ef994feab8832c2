// AERelationalExpr: relational defaults and the registration of bound columns.
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

#include <algorithm>

#include "DSI/Core/IColumns.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
    // Keeps the list of columns bound to a relation and hands settings down through its relational
    // children. The list is a vector in registration order, with an index from each column to its
    // positions in that vector. Unregistering blanks a slot and counts it, and the blanks are
    // squeezed out later, either when there are too many or when the list is next asked for.
    // Vector, index and count describe one state and have to change together.
    AERelationalExpr::AERelationalExpr() : m_indexes(false) {}

    // A copy starts with no registered columns, since those are bound to the source and not to it.
    // m_origin points at the node copied from directly, so a copy of a copy leads to the first
    // copy, not to the first node.
    AERelationalExpr::AERelationalExpr(const AERelationalExpr& in_other)
        : AEQueryOperation(in_other),
          m_indexes(false),
          m_isRepeatedlyScanned(in_other.m_isRepeatedlyScanned),
          m_origin(const_cast<AERelationalExpr*>(&in_other)),
          m_isOuterJoinOperand(in_other.m_isOuterJoinOperand)
    {
    }

    AERelationalExpr::~AERelationalExpr() = default;

    void AERelationalExpr::NotifyRegisteredColumns(AENamedRelationalExpr* in_self)
    {
        for (AEColumn* column : m_registeredColumns)
        {
            // This loop reads the vector itself, without compacting it first, so it can meet slots
            // blanked by UnregisterColumn.
            if (nullptr != column)
            {
                column->NotifyNamedRelationDestroyed(in_self);
            }
        }
        m_registeredColumns.clear();
        m_registrationIndex.clear();
        m_unregisteredCount = 0;
    }

    quarn_uint16 AERelationalExpr::ToColumnCount(quarn_uint32 in_count)
    {
        // The check comes before the narrowing cast, which would wrap: 65535 passes, while 65536
        // would turn into 0 columns.
        if (in_count > QUARN_UINT16_MAX)
        {
            // The figure is the limit an application meets, the widest
            // result ODBC counts, not this structural one.
            QR_THROW(QRSqlErrorException(QR_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED,
                                         Support::LocalizableStringVecBuilder(1)
                                             .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(
                                                 DSI::DSI_MAX_RESULT_COLUMNS))
                                             .GetParameters()));
        }
        return static_cast<quarn_uint16>(in_count);
    }

    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, BinaryRelationalExpr)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, UnaryRelationalExpr)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, NamedRelationalExpr)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Aggregate)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, CrossJoin)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Distinct)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, DummyTable)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Except)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Intersect)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Join)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Procedure)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Project)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Select)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, SubQuery)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Table)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, TableConstructor)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Top)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Union)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Unpivot)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, Pivot)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, InsertionTable)
    AE_DEFINE_FAILING_DOWNCAST(AERelationalExpr, NativeRelationalExpr)

    bool AERelationalExpr::FindQColumn(const AEQColumnName&, bool, bool, AEColumnInfo&)
    {
        QR_THROW_INVALID_OPERATION("FindQColumn");
    }

    void AERelationalExpr::RegisterColumn(AEColumn* in_column)
    {
        // The size before the push is the position the column is about to get, so this line has to
        // precede push_back. A column registered twice gets two entries, one for each position.
        m_registrationIndex.emplace(in_column, m_registeredColumns.size());
        m_registeredColumns.push_back(in_column);
    }

    const std::vector<AEColumn*>& AERelationalExpr::GetRegisteredColumns()
    {
        // Compacting here means that callers get a list without null slots. The reference is to
        // the live vector, so registering or unregistering a column while iterating over it is not
        // allowed.
        if (0 != m_unregisteredCount)
        {
            CompactRegistrations();
        }
        return m_registeredColumns;
    }

    void AERelationalExpr::UnregisterColumn(AEColumn* in_column)
    {
        auto range = m_registrationIndex.equal_range(in_column);
        // A column that was not registered, or was already removed, is ignored.
        if (range.first == range.second)
        {
            return;
        }
        // The first registration in order goes.
        auto first = range.first;
        // Entries for the same column need not come in order of position, so the smallest is
        // searched for: with positions 0 and 3 the one at 0 goes and 3 stays.
        for (auto it = range.first; it != range.second; ++it)
        {
            if (it->second < first->second)
            {
                first = it;
            }
        }
        // The slot is blanked and not erased, because erasing would shift the later columns and
        // make their positions in the index wrong.
        m_registeredColumns[first->second] = nullptr;
        m_registrationIndex.erase(first);
        ++m_unregisteredCount;
        // Compaction costs a pass over the whole list, so it waits until more than 32 slots are
        // blank and they make up over half: 40 blanks in 79 slots trigger it, 40 in 80 do not.
        if ((m_unregisteredCount > 32) && (2 * m_unregisteredCount > m_registeredColumns.size()))
        {
            CompactRegistrations();
        }
    }

    void AERelationalExpr::CompactRegistrations()
    {
        // std::remove keeps the remaining columns in registration order, but their positions
        // change, so the index is rebuilt from scratch.
        m_registeredColumns.erase(
            std::remove(m_registeredColumns.begin(), m_registeredColumns.end(), nullptr), m_registeredColumns.end());
        m_registrationIndex.clear();
        for (size_t i = 0; i < m_registeredColumns.size(); ++i)
        {
            m_registrationIndex.emplace(m_registeredColumns[i], i);
        }
        m_unregisteredCount = 0;
    }

    void AERelationalExpr::SetColumnSourceForRegisteredColumns(void* in_source,
                                                               IMaterializedColumnSource* in_columnSource)
    {
        for (AEColumn* column : GetRegisteredColumns())
        {
            column->SetMaterializedRelationalExpr(in_source, in_columnSource);
        }
        const quarn_uint32 count = GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            AENode* child = GetChild(i);
            // Only relational children are followed, so a relation nested inside a value or
            // boolean child is not reached by this recursion.
            if ((nullptr != child) && child->IsRelationalExpr())
            {
                child->GetAsRelationalExpr()->SetColumnSourceForRegisteredColumns(in_source, in_columnSource);
            }
        }
    }

    void AERelationalExpr::SetIsRepeatedlyScanned(bool in_isRepeatedlyScanned)
    {
        // The flag is overwritten in the whole relational subtree, so passing false also clears
        // what an earlier call set further down.
        m_isRepeatedlyScanned = in_isRepeatedlyScanned;
        const quarn_uint32 count = GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            AENode* child = GetChild(i);
            if ((nullptr != child) && child->IsRelationalExpr())
            {
                child->GetAsRelationalExpr()->SetIsRepeatedlyScanned(in_isRepeatedlyScanned);
            }
        }
    }
}
}
