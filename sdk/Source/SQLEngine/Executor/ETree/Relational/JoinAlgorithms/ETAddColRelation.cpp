// The column-adding relation and the joined-unit wrapper of the join algorithms.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETAddColRelation.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/ETree/JoinUnit.h"
#include "JoinValues.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <map>

namespace Quarn
{
namespace SQLEngine
{
namespace JoinValues
{
    // The caller owns the returned column. It is built on clones of the type and of the column
    // metadata, so the copy shares neither with in_column.
    DSI::DSIColumn* CopyOfJoinColumn(DSI::IColumn* in_column)
    {
        QUARN_ASSERT(in_column);
        return new DSI::DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata>(in_column->GetMetadata()->Clone()),
                                  Support::AutoPtr<DSI::DSIColumnMetadata>(in_column->GetColumnMetadata()->Clone()));
    }
}

namespace
{
    /// The columns of a relation as IColumns, each the relation's own where
    /// it is a DSI column (read through the relation on every call, so the
    /// view holds nothing per column), else a copy made when first asked.
    class RelationColumnsView : public DSI::IColumns
    {
    public:
        explicit RelationColumnsView(ETRelationalExpr* in_relation) : m_relation(in_relation) {}

        // The caller must not delete the result: it belongs either to the relation or to this
        // view, depending on the branch taken.
        DSI::DSIColumn* GetColumn(quarn_uint16 in_column) override
        {
            // The range is tested here, with an exception, because ETAddColRelation::GetColumn
            // only asserts it.
            if (in_column >= m_relation->GetColumnCount())
            {
                QUARN_TRACE_THROW("BadColumnException(InvalidColumnNum)");
                throw DSI::BadColumnException(quarn_wstring(u"InvalidColumnNum"),
                                              {Support::NumberConverter::ConvertInt32ToWString(in_column)});
            }
            DSI::IColumn* column = m_relation->GetColumn(in_column);
            if (DSI::DSIColumn* own = dynamic_cast<DSI::DSIColumn*>(column))
            {
                return own;
            }
            // operator[] adds an empty entry for a column not asked for before, so the null test
            // below is what tells a first request from a later one. Later requests get the same
            // pointer back.
            Support::AutoPtr<DSI::DSIColumn>& copy = m_copies[in_column];
            if (copy.IsNull())
            {
                copy.Reset(JoinValues::CopyOfJoinColumn(column));
            }
            return copy.Get();
        }

        quarn_uint16 GetColumnCount() override { return m_relation->GetColumnCount(); }

        // Logging goes through GetColumn, so it also makes and keeps a copy of each column that is
        // not a DSI column.
        void LogColumns(Support::ILogger* in_log) override
        {
            QUARN_ASSERT(in_log);
            for (quarn_uint16 column = 0; column < GetColumnCount(); ++column)
            {
                GetColumn(column)->LogColumn(in_log);
            }
        }

    private:
        // Not owned. The relation holds this view in its column cache, so the view must not be
        // used once the relation is gone.
        ETRelationalExpr* m_relation;
        // Keyed by column number, and filled only for columns that failed the cast in GetColumn.
        std::map<quarn_uint16, Support::AutoPtr<DSI::DSIColumn>> m_copies;
    };
}

    // Only the added columns are taken over; the input and the values are kept as plain pointers,
    // which the destructor does not delete, so both must outlive this relation. The column count
    // starts at 0 because it can be worked out only after the null checks.
    ETAddColRelation::ETAddColRelation(ETRelationalExpr* in_input,
                                       ETValueList* in_values,
                                       Support::AutoPtr<DSI::DSIResultSetColumns> in_addedColumns,
                                       void* in_tag) :
        m_input(in_input), m_values(in_values), m_addedColumns(std::move(in_addedColumns)), m_colCount(0), m_tag(in_tag)
    {
        if ((nullptr == m_input) || (nullptr == m_values) || (nullptr == m_addedColumns))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The sum is taken in more than 16 bits so that it cannot wrap before the test. An input
        // of 65530 columns with 10 values gives 65540 and is refused; in 16 bits it would have
        // become 4 and passed.
        const quarn_uint32 count = static_cast<quarn_uint32>(m_input->GetColumnCount()) + m_values->GetChildCount();
        if (count > 0xFFFF)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_colCount = static_cast<quarn_uint16>(count);
    }

    ETAddColRelation::~ETAddColRelation() = default;

    void ETAddColRelation::AcceptVisitor(ETNodeVisitor*) { QR_THROW_INVALID_OPERATION("AcceptVisitor"); }

    ETNode* ETAddColRelation::GetChild(quarn_size_t in_index) const
    {
        if (0 == in_index)
        {
            return m_input;
        }
        if (1 == in_index)
        {
            return m_values;
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    // The two parts open together or not at all: when the values fail to open, the input that is
    // already open is closed before the exception goes on. A failure of the input itself needs no
    // undoing, as the values have not been touched yet.
    void ETAddColRelation::Open(const Context& in_context)
    {
        m_input->Open(in_context);
        try
        {
            m_values->Open();
        }
        catch (...)
        {
            m_input->Close();
            throw;
        }
    }

    void ETAddColRelation::Close()
    {
        m_input->Close();
        m_values->Close();
    }

    void ETAddColRelation::Reset()
    {
        m_input->Reset();
        m_values->Reset();
    }

    bool ETAddColRelation::IsOpen() const { return m_input->IsOpen() && m_values->IsOpen(); }

    // The input's columns keep their numbers and the added ones follow. With an input of 3
    // columns, column 4 is added column 1. RetrieveData uses the same split but reads from
    // m_values, so m_addedColumns and m_values must list the added columns in the same order.
    DSI::IColumn* ETAddColRelation::GetColumn(quarn_uint16 in_column)
    {
        QUARN_ASSERT(in_column < m_colCount);
        const quarn_uint16 inputCount = m_input->GetColumnCount();
        if (in_column < inputCount)
        {
            return m_input->GetColumn(in_column);
        }
        return m_addedColumns->GetColumn(static_cast<quarn_uint16>(in_column - inputCount));
    }

    // The view is made on the first call and kept, so repeated calls return the same object. It
    // stays the property of this relation.
    DSI::IColumns* ETAddColRelation::GetColumns()
    {
        if (nullptr == m_columnCache)
        {
            m_columnCache.Reset(new RelationColumnsView(this));
        }
        return m_columnCache.Get();
    }

    // An added column is reported as needed whatever the input says, since the input knows nothing
    // of it.
    bool ETAddColRelation::GetDataNeeded(quarn_uint16 in_column)
    {
        QUARN_ASSERT(in_column < m_colCount);
        const quarn_uint16 inputCount = m_input->GetColumnCount();
        return (in_column < inputCount) ? m_input->GetDataNeeded(in_column) : true;
    }

    bool ETAddColRelation::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        const quarn_uint16 inputCount = m_input->GetColumnCount();
        if (in_column < inputCount)
        {
            return m_input->RetrieveData(in_column, io_request);
        }
        return m_values->RetrieveData(static_cast<quarn_size_t>(in_column - inputCount), io_request);
    }

    // An added column has no cell in the input to mark, so the answer for it is false and the
    // input is not asked.
    bool ETAddColRelation::MarkCell(quarn_uint16 in_column)
    {
        return (in_column < m_input->GetColumnCount()) && m_input->MarkCell(in_column);
    }

    // The wrapper starts without a unit. Until it has one, RetrieveData throws a logic error,
    // while MarkCell merely answers false. Values are read from the unit, not from m_relation.
    ETJoinedUnitWrapper::ETJoinedUnitWrapper(ETRelationalExpr* in_relation) : m_relation(in_relation), m_unit(nullptr)
    {
        if (nullptr == m_relation)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETJoinedUnitWrapper::AcceptVisitor(ETNodeVisitor*) { QR_THROW_INVALID_OPERATION("AcceptVisitor"); }

    ETNode* ETJoinedUnitWrapper::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    bool ETJoinedUnitWrapper::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (nullptr == m_unit)
        {
            QR_THROW_LOGIC_ERROR();
        }
        return m_unit->RetrieveData(in_column, io_request);
    }

    bool ETJoinedUnitWrapper::MarkCell(quarn_uint16 in_column)
    {
        return (nullptr != m_unit) && m_unit->MarkCell(in_column);
    }

    quarn_uint16 ETJoinedUnitWrapper::GetBookmarkSize() const { QR_THROW_INVALID_OPERATION("GetBookmarkSize"); }

    void ETJoinedUnitWrapper::GetBookmark(quarn_uint8*) { QR_THROW_INVALID_OPERATION("GetBookmark"); }

    void ETJoinedUnitWrapper::GotoBookmark(const quarn_uint8*) { QR_THROW_INVALID_OPERATION("GotoBookmark"); }

    // The wrapper cannot be moved or bookmarked: RetrieveData reads whatever row the unit stands
    // on, so the unit has to be positioned by its user.
    bool ETJoinedUnitWrapper::DoMove(const ETMoveRequest&) { QR_THROW_INVALID_OPERATION("DoMove"); }
}
}
