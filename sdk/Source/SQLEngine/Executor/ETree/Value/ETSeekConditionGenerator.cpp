// ETSeekConditionGenerator, ETInSCG and ETRangeSCG: the seek condition of an
// index read, refreshed from the data sources before every seek. Segments
// point into the data sources' buffers; only the seek condition and the IN
// set copy key bytes, and the IN set is sorted only when a value changed.
#include "SQLEngine/ETree/Value/ETSeekConditionGenerator.h"

#include <algorithm>

#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/TemporaryTable/ETIndexComparator.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Builds the condition for one index seek from equality values for the leading key columns and
    // an IN set or a range on the column after them. GenerateSeekCondition pulls the equality
    // values first, then calls UpdateLastColumnConditionData for the last column. Both steps tell
    // a changed key from an unchanged one and from one that no row can meet. The result is read
    // through GetGeneratedSeekCondition, which throws unless the latest run produced a condition.
    // Open, Close and Reset are passed on to the value expressions under the data sources.
    constexpr size_t MAX_DATA_SOURCES = 65535;

    // Positions count key columns from zero, so an index with three key columns accepts 0 to 2 and
    // throws for 3.
    const DSIExtIndexColumn& KeyColumnAt(DSIExtIndexMetadata* in_index, size_t in_position)
    {
        QUARN_ASSERT(in_index);
        const std::vector<DSIExtIndexColumn>& columns = in_index->GetIndexColumns();
        if (in_position >= columns.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return columns[in_position];
    }

    // Refuses an index that cannot seek a range on this column before any condition is built. The
    // position is the number of equality columns: with two of them, at 0 and 1, the range falls on
    // column 2.
    Support::AutoPtr<DSIExtColumnCondition> CreateRangeCondition(DSIExtIndexMetadata* in_index, size_t in_column,
                                                                DSIExtBoundKind in_minimumType,
                                                                DSIExtBoundKind in_maximumType)
    {
        if (!in_index->SupportsColumnCondition(DSIEXT_CONDITION_RANGE, static_cast<quarn_uint16>(in_column)))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const DSIExtIndexColumn& column = KeyColumnAt(in_index, in_column);
        Support::SqlTypeMetadata* metadata = const_cast<DSIExtIndexColumn&>(column).GetMetadata();
        QUARN_ASSERT(metadata);
        return Support::MakeAutoPtr<DSIExtColumnRangeCondition>(metadata, in_minimumType, in_maximumType);
    }

    Support::AutoPtr<DSIExtColumnCondition> CreateInCondition(DSIExtIndexMetadata* in_index, size_t in_column)
    {
        const DSIExtIndexColumn& column = KeyColumnAt(in_index, in_column);
        return Support::MakeAutoPtr<DSIExtColumnInSetCondition>(const_cast<DSIExtIndexColumn&>(column).GetMetadata());
    }

    /// Reads one bound of a range. A bound whose value lies beyond every
    /// value of the column on the open side is dropped; one beyond them on
    /// the other side leaves no value (false); a rounded one changes its
    /// inclusiveness so that the same whole values stay inside.
    bool ReadBound(ETSeekConditionDataSource* in_source, bool in_isLower, bool& io_hasBound, bool& io_inclusive,
                   DSIExtKeySegment& out_value, bool& out_changed)
    {
        QUARN_ASSERT(in_source);
        ETSeekDataStatus status = ET_SEEK_DATA_EXACT;
        // Refreshed first, because the status that decides how the value may be used comes out of
        // the same call. The changed flag is therefore set on every path, also when the bound
        // turns out to match nothing.
        out_changed = in_source->UpdateData(status);
        switch (status)
        {
            case ET_SEEK_DATA_EXACT:
                out_value = in_source->GetData();
                // An exact status without data stands for NULL. No comparison with NULL is true,
                // so the range as a whole then matches nothing.
                return nullptr != out_value.m_data;
            case ET_SEEK_DATA_BELOW_RANGE:
            case ET_SEEK_DATA_ABOVE_RANGE:
                // Below the range a lower bound admits every value, above it an upper one.
                if (in_isLower == (ET_SEEK_DATA_BELOW_RANGE == status))
                {
                    // For a key whose smallest value is -128, a lower bound of -500 lets every
                    // value pass and can go, while an upper bound of -500 takes the return below
                    // and matches nothing. out_value stays unset in both cases.
                    io_hasBound = false;
                    return true;
                }
                return false;
            case ET_SEEK_DATA_ROUNDED_DOWN:
            case ET_SEEK_DATA_ROUNDED_UP:
                // With whole-number keys, k > 4.5 rounded up becomes k >= 5 and rounded down
                // becomes k > 4; k < 4.5 becomes k < 5 or k <= 4. The inclusiveness passed in is
                // overwritten, since 4.5 itself equals no key.
                io_inclusive = (in_isLower == (ET_SEEK_DATA_ROUNDED_UP == status));
                out_value = in_source->GetData();
                return true;
            default:
                QR_THROW_INVALID_OPERATION("UpdateRangeData");
        }
    }

    bool IsUsableValue(ETSeekDataStatus in_status, const DSIExtKeySegment& in_segment)
    {
        return (ET_SEEK_DATA_EXACT == in_status) && (nullptr != in_segment.m_data);
    }
}

    // The count has to be read before the list is moved. Members are initialised in declaration
    // order, so m_seekCondition must stay declared ahead of m_dataSources. The clamp keeps the
    // 16-bit cast from wrapping, which would turn 70000 into 4464.
    ETSeekConditionGenerator::ETSeekConditionGenerator(DSIExtIndexMetadata* in_index,
                                                       ETSeekConditionDataSources in_dataSources,
                                                       Support::AutoPtr<DSIExtColumnCondition> in_lastCondition) :
        m_seekCondition(in_index, static_cast<quarn_uint16>(std::min(in_dataSources.size(), MAX_DATA_SOURCES)),
                        std::move(in_lastCondition)),
        m_dataSources(std::move(in_dataSources))
    {
        QUARN_ASSERT(m_dataSources.size() <= MAX_DATA_SOURCES);
        for (const Support::AutoPtr<ETSeekConditionDataSource>& source : m_dataSources)
        {
            // A null entry stands for a column without a value source and adds no child. Child
            // positions can therefore differ from column positions: sources for columns 0 and 2
            // with a null at 1 become children 0 and 1.
            if (source)
            {
                AddChild(source.Get());
            }
        }
    }

    ETSeekConditionGenerator::~ETSeekConditionGenerator() = default;

    // Children are listed in call order: equality sources first, then what the subclass adds,
    // which is the IN values or the minimum and the maximum. GetChild follows that order. The
    // pointers are raw, so the list itself keeps no expression alive.
    void ETSeekConditionGenerator::AddChild(ETSeekConditionDataSource* in_source)
    {
        QUARN_ASSERT(in_source);
        ETValueExpr* child = in_source->GetValueExpr();
        QUARN_ASSERT(child);
        m_children.push_back(child);
    }

    void ETSeekConditionGenerator::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitSeekConditionGenerator(this);
    }

    ETNode* ETSeekConditionGenerator::GetChild(quarn_size_t in_index) const
    {
        if (in_index >= m_children.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_children[in_index];
    }

    quarn_wstring ETSeekConditionGenerator::GetLogString() const
    {
        return quarn_wstring(u"ETSeekConditionGenerator");
    }

    void ETSeekConditionGenerator::Open()
    {
        for (ETValueExpr* child : m_children)
        {
            QUARN_ASSERT(child);
            child->Open();
        }
    }

    void ETSeekConditionGenerator::Close()
    {
        for (ETValueExpr* child : m_children)
        {
            QUARN_ASSERT(child);
            child->Close();
        }
    }

    void ETSeekConditionGenerator::Reset()
    {
        for (ETValueExpr* child : m_children)
        {
            QUARN_ASSERT(child);
            child->Reset();
        }
    }

    ETSeekConditionStatus ETSeekConditionGenerator::GenerateSeekCondition()
    {
        bool anyChanged = false;
        // Cleared before anything is read, so that a no-match return or an exception leaves
        // GetGeneratedSeekCondition throwing instead of handing out a partly filled condition.
        m_generated = false;
        // With at most MAX_DATA_SOURCES entries the cast loses nothing, and the 16-bit loop index
        // can still reach the count and stop without wrapping.
        const quarn_uint16 count = static_cast<quarn_uint16>(m_dataSources.size());
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            ETSeekConditionDataSource* source = m_dataSources[i].Get();
            if (nullptr == source)
            {
                // The position is passed over, not closed up, so later values still land on their
                // own key columns.
                continue;
            }
            ETSeekDataStatus status = ET_SEEK_DATA_EXACT;
            anyChanged |= source->UpdateData(status);
            // A value not exactly representable in the key's type, and NULL,
            // equal no key.
            if (ET_SEEK_DATA_EXACT != status)
            {
                return ET_SEEK_CONDITION_NO_MATCH;
            }
            const DSIExtKeySegment& segment = source->GetData();
            if (nullptr == segment.m_data)
            {
                return ET_SEEK_CONDITION_NO_MATCH;
            }
            m_seekCondition.SetSegment(i, segment, false);
        }
        // Reached only when every equality source present gave a usable value. After an earlier
        // no-match return the IN list or the range is not read at all in that run.
        const ETSeekConditionStatus lastStatus = UpdateLastColumnConditionData();
        switch (lastStatus)
        {
            case ET_SEEK_CONDITION_CHANGED:
                m_generated = true;
                return ET_SEEK_CONDITION_CHANGED;
            case ET_SEEK_CONDITION_NO_MATCH:
                return ET_SEEK_CONDITION_NO_MATCH;
            default:
                QUARN_ASSERT(ET_SEEK_CONDITION_UNCHANGED == lastStatus);
                m_generated = true;
                // The last column can stay the same while an equality value moves: going from key
                // 5 to key 6 under the same range is still a new seek.
                return anyChanged ? ET_SEEK_CONDITION_CHANGED : ET_SEEK_CONDITION_UNCHANGED;
        }
    }

    DSIExtSeekCondition* ETSeekConditionGenerator::GetGeneratedSeekCondition()
    {
        if (!m_generated)
        {
            QR_THROW_INVALID_OPERATION("GetGeneratedSeekCondition");
        }
        return &m_seekCondition;
    }

    // The column number comes as its own argument and is not taken from in_dataSources.size(). The
    // arguments of the base constructor are evaluated in no fixed order, so the list might already
    // have been moved from by then.
    ETInSCG::ETInSCG(DSIExtIndexMetadata* in_index, ETSeekConditionDataSources in_dataSources,
                     quarn_uint16 in_numEqualityColumns, ETSeekConditionDataSources in_inListSources,
                     DSIExtEngineServices* in_services) :
        ETSeekConditionGenerator(in_index, std::move(in_dataSources), CreateInCondition(in_index, in_numEqualityColumns))
    {
        const DSIExtIndexColumn& column = KeyColumnAt(in_index, in_numEqualityColumns);
        DSIExtIndexColumn& keyColumn = const_cast<DSIExtIndexColumn&>(column);
        m_comparator = ETIndexComparator::CreateCellComparator(keyColumn.GetMetadata(), keyColumn.GetColumnMetadata(),
                                                               in_services);
        if (in_inListSources.empty())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The IN column directly follows the equality columns, so its position equals their
        // number. Null entries count too, as they hold a column's place.
        QUARN_ASSERT(in_numEqualityColumns == GetDataSourceCount());
        m_inListSources = std::move(in_inListSources);
        for (const Support::AutoPtr<ETSeekConditionDataSource>& source : m_inListSources)
        {
            // Unlike equality sources, IN sources may not be null: the update loop calls each of
            // them without a test.
            QUARN_ASSERT(source);
            AddChild(source.Get());
        }
        // Each source yields at most one segment, so this capacity is enough for every later run.
        m_segments.reserve(m_inListSources.size());
    }

    ETInSCG::~ETInSCG() = default;

    ETSeekConditionStatus ETInSCG::UpdateLastColumnConditionData()
    {
        m_segments.clear();
        bool changed = false;
        for (const Support::AutoPtr<ETSeekConditionDataSource>& source : m_inListSources)
        {
            ETSeekDataStatus status = ET_SEEK_DATA_EXACT;
            // The |= does not short-circuit, so UpdateData runs for each source even after one has
            // changed. Each status and value is needed to rebuild the segment list.
            changed |= source->UpdateData(status);
            // NULL, and values outside or between the key's values, match no key.
            if (ET_SEEK_DATA_EXACT == status)
            {
                const DSIExtKeySegment& segment = source->GetData();
                if (IsUsableValue(status, segment))
                {
                    m_segments.push_back(segment);
                }
            }
        }
        // Tested before the changed flag, because a list without a usable value has no key to
        // seek, whether or not it changed.
        if (m_segments.empty())
        {
            return ET_SEEK_CONDITION_NO_MATCH;
        }
        // The installed IN set still holds the keys of the last changed run. The segments gathered
        // above are in source order, may repeat, and are not passed on.
        if (!changed)
        {
            return ET_SEEK_CONDITION_UNCHANGED;
        }
        ETCellComparator* comparator = m_comparator.Get();
        QUARN_ASSERT(comparator);
        // std::unique removes only neighbouring duplicates, so the sort has to come first, with
        // the same comparator. IN (7, 3, NULL, 7) gathers 7, 3, 7, sorts to 3, 7, 7 and ends as 3,
        // 7.
        std::sort(m_segments.begin(), m_segments.end(),
                  [comparator](const DSIExtKeySegment& in_left, const DSIExtKeySegment& in_right) {
                      return comparator->Compare(in_left.m_data, in_left.m_length, in_right.m_data,
                                                 in_right.m_length) < 0;
                  });
        m_segments.erase(std::unique(m_segments.begin(), m_segments.end(),
                                     [comparator](const DSIExtKeySegment& in_left, const DSIExtKeySegment& in_right) {
                                         return 0 == comparator->Compare(in_left.m_data, in_left.m_length,
                                                                         in_right.m_data, in_right.m_length);
                                     }),
                         m_segments.end());
        DSIExtColumnInSetCondition* inSet = m_seekCondition.GetLastColumnCondition()->GetAsColumnInSet();
        QUARN_ASSERT(inSet);
        inSet->SetKeyData(m_segments, false);
        return ET_SEEK_CONDITION_CHANGED;
    }

    // The target constructor takes the list by rvalue reference, so nothing is moved until its
    // base initialiser runs, and size() sees the full list in whatever order the arguments are
    // evaluated. Taking that parameter by value would break this.
    ETRangeSCG::ETRangeSCG(DSIExtIndexMetadata* in_index, ETSeekConditionDataSources in_dataSources,
                           DSIExtBoundKind in_minimumType, Support::AutoPtr<ETSeekConditionDataSource> in_minimum,
                           DSIExtBoundKind in_maximumType, Support::AutoPtr<ETSeekConditionDataSource> in_maximum) :
        ETRangeSCG(in_index, CreateRangeCondition(in_index, in_dataSources.size(), in_minimumType, in_maximumType),
                   std::move(in_dataSources), in_minimumType, std::move(in_minimum), in_maximumType,
                   std::move(in_maximum))
    {
    }

    ETRangeSCG::ETRangeSCG(DSIExtIndexMetadata* in_index, Support::AutoPtr<DSIExtColumnCondition> in_rangeCondition,
                           ETSeekConditionDataSources&& in_dataSources, DSIExtBoundKind in_minimumType,
                           Support::AutoPtr<ETSeekConditionDataSource> in_minimum, DSIExtBoundKind in_maximumType,
                           Support::AutoPtr<ETSeekConditionDataSource> in_maximum) :
        ETSeekConditionGenerator(in_index, std::move(in_dataSources), std::move(in_rangeCondition)),
        m_minimumType(in_minimumType),
        m_minimumDataSource(std::move(in_minimum)),
        m_maximumType(in_maximumType),
        m_maximumDataSource(std::move(in_maximum)),
        m_notNullCondition(Support::MakeAutoPtr<DSIExtSimpleColumnCondition>())
    {
        // A bound kind and its source come together or not at all. UpdateLastColumnConditionData
        // relies on this when it reads a source on the strength of the kind alone.
        if ((DSIEXT_BOUND_NONE != m_minimumType) != static_cast<bool>(m_minimumDataSource))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if ((DSIEXT_BOUND_NONE != m_maximumType) != static_cast<bool>(m_maximumDataSource))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (DSIEXT_BOUND_NONE != m_minimumType)
        {
            AddChild(m_minimumDataSource.Get());
        }
        if (DSIEXT_BOUND_NONE != m_maximumType)
        {
            AddChild(m_maximumDataSource.Get());
        }
    }

    ETRangeSCG::~ETRangeSCG() = default;

    ETSeekConditionStatus ETRangeSCG::UpdateLastColumnConditionData()
    {
        // Takes back what the constructor or the previous run installed and files it by kind, so
        // that both conditions are at hand for the choice below. After a no-match run nothing is
        // installed and both already sit in the members.
        if (m_seekCondition.HasLastColumnCondition())
        {
            Support::AutoPtr<DSIExtColumnCondition> installed = m_seekCondition.TakeLastColumnCondition();
            QUARN_ASSERT(installed);
            switch (installed->GetKind())
            {
                case DSIEXT_CONDITION_RANGE:
                    m_rangeCondition = std::move(installed);
                    break;
                case DSIEXT_CONDITION_NOT_NULL:
                    m_notNullCondition = std::move(installed);
                    break;
                default:
                    QR_THROW_INVALID_OPERATION("UpdateRangeData");
            }
        }

        bool hasMin = (DSIEXT_BOUND_NONE != m_minimumType);
        bool minInclusive = (DSIEXT_BOUND_INCLUSIVE == m_minimumType);
        bool minChanged = false;
        DSIExtKeySegment minValue;
        // hasMin is tested first and then passed by reference. For a bound that admits every value
        // ReadBound returns true but clears it, and the code below then treats the side as open.
        if (hasMin && !ReadBound(m_minimumDataSource.Get(), true, hasMin, minInclusive, minValue, minChanged))
        {
            return ET_SEEK_CONDITION_NO_MATCH;
        }
        bool hasMax = (DSIEXT_BOUND_NONE != m_maximumType);
        bool maxInclusive = (DSIEXT_BOUND_INCLUSIVE == m_maximumType);
        bool maxChanged = false;
        DSIExtKeySegment maxValue;
        if (hasMax && !ReadBound(m_maximumDataSource.Get(), false, hasMax, maxInclusive, maxValue, maxChanged))
        {
            return ET_SEEK_CONDITION_NO_MATCH;
        }

        const ETSeekConditionStatus result =
            (minChanged || maxChanged) ? ET_SEEK_CONDITION_CHANGED : ET_SEEK_CONDITION_UNCHANGED;
        // Dropped bounds still came from a comparison, which a NULL key can never satisfy. The
        // not-null condition keeps such keys out where an open range would no longer say so.
        if (!hasMin && !hasMax)
        {
            QUARN_ASSERT(m_notNullCondition);
            m_seekCondition.SetLastColumnCondition(std::move(m_notNullCondition));
            return result;
        }
        QUARN_ASSERT(m_rangeCondition);
        DSIExtColumnRangeCondition* range = m_rangeCondition->GetAsColumnRange();
        QUARN_ASSERT(range);
        if (hasMin)
        {
            range->SetMinimumType(minInclusive ? DSIEXT_BOUND_INCLUSIVE : DSIEXT_BOUND_EXCLUSIVE);
            range->SetMinimumSegment(minValue, false);
        }
        if (hasMax)
        {
            range->SetMaximumType(maxInclusive ? DSIEXT_BOUND_INCLUSIVE : DSIEXT_BOUND_EXCLUSIVE);
            range->SetMaximumSegment(maxValue, false);
        }
        else
        {
            // The range object is reused between runs, so an open side must be switched off
            // explicitly. Otherwise an upper bound of 10 from an earlier run would go on limiting
            // this one.
            range->SetMaximumType(DSIEXT_BOUND_NONE);
        }
        if (!hasMin)
        {
            range->SetMinimumType(DSIEXT_BOUND_NONE);
        }
        // The move leaves m_rangeCondition empty until the next run takes the condition back,
        // which is why that step must stay at the start of the method.
        m_seekCondition.SetLastColumnCondition(std::move(m_rangeCondition));
        return result;
    }
}
}
