// The cursor's conversion work: the converters of each bound column made
// and checked once per binding, one row fetched into the bound buffers with
// their offsets, truncation and per-cell errors posted, and SQLGetData
// reading a column in parts.
#include "ODBC/Cursor/Cursor.h"

#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IDriver.h"
#include "DSI/Core/IResult.h"
#include "DSI/Core/ODBCSemantics.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/DataProcessing/FixedWidthCellConverter.h"
#include "ODBC/DataProcessing/VariableWidthCellConverter.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Quarn
{
namespace ODBC
{
    namespace CursorDetail
    {
        // True for the C types whose value SQLGetData can hand out in parts. Callers test it
        // together with the column being character or binary: an integer column read as SQL_C_CHAR
        // still goes through the fixed-width converter. SQL_C_DEFAULT passes because the column
        // test then decides.
        bool IsPartWiseCType(SQLSMALLINT in_cType)
        {
            return (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType) || (SQL_C_BINARY == in_cType) ||
                   (SQL_C_DEFAULT == in_cType);
        }

        // Whether the buffer length bounds what a target of the C type
        // receives: for the fixed-length types it is ignored, so a length of
        // 0 is no length probe there.  SQL_C_DEFAULT stands for the column's
        // default C type.
        bool IsVariableLengthTarget(SQLSMALLINT in_cType, const Support::SqlTypeMetadata* in_column)
        {
            // The default is looked up from the column's own type, so SQL_C_DEFAULT on a column
            // whose default is a fixed-length type gives false, and a buffer length of 0 is
            // ignored there.
            const SQLSMALLINT cType =
                (SQL_C_DEFAULT == in_cType)
                    ? Support::TypeConversionInfo::GetODBCTypeForTDWType(
                          Support::TypeConversionInfo::GetCDefaultType(in_column->GetTDWType()))
                    : in_cType;
            return (SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType) || (SQL_C_BINARY == cType);
        }

        // The offset counts bytes, not SQLLEN elements, because a row-wise binding steps by the
        // size of the application's structure. A null pointer stays null whatever the offset, so
        // that a length or indicator the application left out is still recognised as left out.
        SQLLEN* AtOffset(SQLLEN* in_pointer, SQLLEN in_offset)
        {
            return (nullptr == in_pointer)
                       ? nullptr
                       : reinterpret_cast<SQLLEN*>(reinterpret_cast<quarn_uint8*>(in_pointer) + in_offset);
        }

        // The semantics of the data source, or the defaults when none is loaded.
        Support::AutoPtr<DSI::ODBCSemantics> MakeSemantics()
        {
            DSI::IDriver* driver = DSI::DSIDriverSingleton::GetInstance();
            Support::AutoPtr<DSI::ODBCSemantics> semantics;
            if (nullptr != driver)
            {
                semantics = driver->CreateODBCSemantics();
            }
            // Covers both a missing driver and a driver that returned no semantics, so that the
            // cursor can use m_semantics without testing it.
            if (semantics.IsNull())
            {
                semantics.Reset(new DSI::ODBCSemantics());
            }
            return semantics;
        }

        // An error of one column of the current row (row number 0).
        [[noreturn]] void ThrowColumnError(Support::DiagState in_state, const char16_t* in_key, quarn_uint16 in_column)
        {
            Support::ErrorException error(in_state, ODBC_ERROR, in_key);
            error.SetRowNumber(0, true);
            error.SetColumnNumber(in_column, true);
            QUARN_THROW(error);
        }

        // The element size of a bound buffer: the fixed size of its C type or its length.
        SQLLEN ElementSize(Support::SqlCData* in_target)
        {
            // Gives the distance between two rows of a column-wise binding: a fixed type of 4
            // bytes steps by 4, a character buffer bound with 20 octets steps by 20.
            const Support::SqlCTypeMetadata* metadata = in_target->GetMetadata();
            return metadata->IsFixedLength() ? static_cast<SQLLEN>(metadata->GetValueSize())
                                             : static_cast<SQLLEN>(metadata->GetOctetLength());
        }
    }

    using namespace CursorDetail;

    Cursor::BoundColumnState::BoundColumnState() = default;
    Cursor::BoundColumnState::~BoundColumnState() = default;
    Cursor::BoundColumnState::BoundColumnState(BoundColumnState&&) noexcept = default;
    Cursor::GetDataColumnState::GetDataColumnState() = default;
    Cursor::GetDataColumnState::~GetDataColumnState() = default;
    Cursor::GetDataColumnState::GetDataColumnState(GetDataColumnState&&) noexcept = default;

    // Looks up the type of every column once, so that fetches and SQLGetData need not ask the
    // result again. The metadata is held by pointer, so the result must keep its columns alive for
    // as long as the cursor uses them.
    Cursor::Cursor(Statement& in_statement, DSI::IResult* in_result, DiagManager* in_diagManager,
                   bool in_useVariableBookmarks, bool in_restrictGetData)
        : m_statement(in_statement),
          m_result(in_result),
          m_diagMgr(in_diagManager),
          m_dsiConnection(in_statement.GetParentConnection()->GetDSIConnection()),
          m_semantics(MakeSemantics()),
          m_useVariableBookmarks(in_useVariableBookmarks),
          m_restrictGetData(in_restrictGetData)
    {
        QUARN_ASSERT(m_result);
        QUARN_ASSERT(m_diagMgr);
        m_columnCount = GetColumnCount(m_result);
        if (0 == m_columnCount)
        {
            QUARN_LOG_WARNING(in_statement.GetLog(), "Quarn::ODBC", "Cursor", "Cursor",
                              "Treating the result set as a row count because no columns have been returned.");
        }
        // The columns may be null here. GetColumnCount answers 0 in that case, so the loop that
        // uses the pointer does not run.
        DSI::IColumns* columns = m_result->GetSelectColumns();
        for (quarn_uint16 i = 0; i < m_columnCount; ++i)
        {
            Support::SqlTypeMetadata* metadata = columns->GetColumn(i)->GetMetadata();
            m_columnTypes.push_back({metadata, metadata->GetSqlType(), metadata->IsCharacterOrBinaryType()});
        }
        // Bound columns are indexed by the ODBC column number, which starts at 1, hence the extra
        // entry; the SQLGetData states are indexed by column number minus 1. Three columns give 4
        // entries here and 3 below.
        m_boundColumns.resize(static_cast<size_t>(m_columnCount) + 1);
        m_getDataColumns.resize(m_columnCount);
        m_cDataPool = m_dsiConnection->GetSqlCDataPool();
    }

    // Closes the result's cursor and turns a failure into a diagnostic, since the caller of a
    // destructor has no return code to look at. The targets SQLGetData took from the connection's
    // pool go back to it afterwards.
    Cursor::~Cursor()
    {
        try
        {
            m_result->CloseCursor();
        }
        catch (const Support::ErrorException& e)
        {
            m_diagMgr->PostError(e);
        }
        catch (...)
        {
            QUARN_LOG_ERROR(m_statement.GetLog(), "Quarn::ODBC", "Cursor", "~Cursor", "Exception thrown during %s",
                            "CloseCursor");
            // Posting may itself throw, for instance for lack of memory, and an exception that
            // leaves a destructor ends the process. A failure at this point is therefore dropped.
            try
            {
                m_diagMgr->PostError(Support::DIAG_GENERAL_ERROR, ODBC_ERROR, u"GenErr");
            }
            catch (...)
            {
            }
        }
        for (GetDataColumnState& state : m_getDataColumns)
        {
            if (state.m_target && (nullptr != m_cDataPool))
            {
                m_cDataPool->Release(std::move(state.m_target));
            }
        }
    }

    quarn_uint16 Cursor::GetColumnCount(DSI::IResult* in_result)
    {
        QUARN_ASSERT(in_result);
        DSI::IColumns* columns = in_result->GetSelectColumns();
        // A result without a column list counts as having 0 columns, which the constructor treats
        // as a row count.
        return (nullptr == columns) ? 0 : columns->GetColumnCount();
    }

    // To be called while the failed read's exception is being handled, since the error is made
    // from the current exception. FetchRowset throws the remembered error again on later fetches.
    void Cursor::RememberReadFailure()
    {
        try
        {
            // The time-out's cancel as the time-out: a later fetch runs
            // under no time-out of its own.
            m_readFailure = std::make_shared<const Support::ErrorException>(
                m_statement.ReportedError(CurrentExceptionAsODBCError()));
        }
        catch (...)
        {
            // Without memory for the copy the failure goes unremembered; the
            // one in flight still reaches the application.
        }
    }

    // Once a read has failed and been remembered, a further fetch reports the same error without
    // reading from the result again. Otherwise the rowset is fetched and the progress of
    // SQLGetData is cleared for the new position.
    SQLRETURN Cursor::FetchRowset(SQLSMALLINT in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                                  IRowBindings* in_bindings, SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched)
    {
        if (m_readFailure)
        {
            // The application may look at its row count after an error too, so it must not go on
            // showing the rows of the previous rowset.
            if (nullptr != out_rowsFetched)
            {
                *out_rowsFetched = 0;
            }
            // A copy is thrown; the remembered error stays as it is for the next fetch.
            QUARN_THROW(Support::ErrorException(*m_readFailure));
        }
        const SQLRETURN rc =
            DoFetchRowset(in_orientation, in_offset, in_rowsetSize, in_bindings, out_rowStatus, out_rowsFetched);
        // Without this, SQLGetData on the column read last would take the new row's value for a
        // continuation of the old one. Setting the last column to 0 also lets a restricted cursor
        // begin again at a low column: after column 3 and a fetch, column 1 is accepted because 0
        // > 1 is false.
        m_partialReadActive = false;
        m_lastGetDataColumn = 0;
        return rc;
    }

    // Throws when no converter exists from the column's SQL type to the C type, with the column
    // number in the error; returns silently otherwise. Both bindings and SQLGetData come through
    // here before a converter is made for them.
    void Cursor::CheckForIllegalConversion(SQLSMALLINT in_sqlType, SQLSMALLINT in_cType, quarn_uint16 in_column)
    {
        if (SQL_C_DEFAULT == in_cType)
        {
            // The default C type is derived from the column itself, so there is no pair chosen by
            // the application to check.
            return;
        }
        const Support::TypeConversionInfo* info = m_dsiConnection->GetTypeConversionInfo();
        if (nullptr == info)
        {
            info = &Support::TypeConversionInfo::GetDefaultInstance();
        }
        const Support::TDWType sqlId = info->GetTDWTypeForSqlType(in_sqlType);
        const Support::TDWType cId = info->GetTDWTypeForCType(in_cType);
        bool convertible = true;
        // SQL types outside -28 to 113 are not looked up and pass this check with whatever C type
        // was asked for; 114 would pass, 113 is looked up.
        if ((in_sqlType >= -28) && (in_sqlType <= 113))
        {
            // The order matters: the factory is asked for a converter only after both types are
            // known to have an id. The comparison also refuses C ids above the no-type value,
            // which the inequality alone would let through.
            convertible = (Support::TDW_SQL_NOTYPE != sqlId) && (Support::TDW_SQL_NOTYPE != cId) &&
                          (cId < Support::TDW_SQL_NOTYPE) &&
                          (nullptr != m_dsiConnection->GetSqlConverterFactory()->GetSqlToCCreator(sqlId, cId));
        }
        if (!convertible)
        {
            Support::ErrorException error(Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, ODBC_ERROR,
                                          u"DataConvNotSupported");
            error.SetRowNumber(0, true);
            error.SetColumnNumber(in_column, true);
            QUARN_THROW(error);
        }
    }

    // Brings the per-column states in line with the application's row descriptor and returns true
    // when some column still waits for CreateConverters. An unchanged descriptor is recognised by
    // its identity and change count, so repeated fetches with the same bindings skip the loop.
    // Null bindings mean that no column is bound.
    bool Cursor::ValidateBoundColumns(IRowBindings* in_bindings)
    {
        const DescriptorIdentity identity = (nullptr != in_bindings) ? in_bindings->GetIdentity() : DescriptorIdentity();
        // Taken before the records are looked at. A change counted while the loop runs then
        // differs from the value stored at the end, and the next fetch validates again.
        const quarn_uint64 changeCount = (nullptr != in_bindings) ? in_bindings->GetChangeCount() : 0;
        const bool identityChanged = !m_ardIdentity || !(*m_ardIdentity == identity);
        if (m_boundColumnsValidatedForFetch && !identityChanged && (changeCount == m_ardChangeCount))
        {
            return false;
        }
        // Cleared before any check that can throw. If a conversion is refused half-way, the flag
        // stays false and the next call goes through the columns again instead of taking the early
        // return.
        m_boundColumnsValidatedForFetch = false;
        bool changeSeen = false;
        quarn_uint16 highest = 0;
        for (quarn_uint16 column = 1; column <= m_columnCount; ++column)
        {
            BoundColumnState& state = m_boundColumns[column];
            if (identityChanged)
            {
                // Another descriptor is in use, so the record and stamp of the old one say nothing
                // about the new. The column is marked as changed only if it was bound, which makes
                // CreateConverters drop its converter even when the new descriptor leaves the
                // column unbound.
                state.m_changed = state.m_changed || (nullptr != state.m_record);
                state.m_record = nullptr;
                state.m_target = nullptr;
                state.m_stamp.reset();
            }
            IRowBindingRecord* record = (nullptr != in_bindings) ? in_bindings->GetRecord(column) : nullptr;
            // A column counts as bound only with a data pointer; a record that has just a length
            // or indicator pointer is treated as unbound.
            if ((nullptr != record) && (nullptr != record->GetDataPointer()))
            {
                highest = column;
                // An equal stamp means the record is as it was when last checked, so its converter
                // can stay. One rebound column out of fifty costs one conversion check.
                if ((nullptr == state.m_record) || !state.m_stamp || (*state.m_stamp != record->GetStamp()))
                {
                    // Checked before the state is changed: a refused binding leaves no new stamp
                    // behind, so it is checked and refused again at the next fetch.
                    CheckForIllegalConversion(m_columnTypes[column - 1].m_sqlType, record->GetConciseType(), column);
                    state.m_changed = true;
                    state.m_stamp = record->GetStamp();
                    state.m_record = record;
                    state.m_target = record->GetTargetValue();
                }
            }
            else if (nullptr != state.m_record)
            {
                // The column was bound before and no longer is. The change mark is what lets
                // CreateConverters remove the converter that is left over.
                state.m_record = nullptr;
                state.m_target = nullptr;
                state.m_stamp.reset();
                state.m_changed = true;
            }
            // The mark may also stem from an earlier validation that no CreateConverters followed,
            // for example one that threw at a later column. It is cleared only where the converter
            // is updated.
            if (state.m_changed)
            {
                changeSeen = true;
                m_needToUpdateConvertersForBoundColumns = true;
            }
            // Without the restriction SQLGetData may ask for any column, bound or not, so the
            // result has to provide all of them.
            if (!m_restrictGetData)
            {
                m_result->SetDataNeeded(static_cast<quarn_uint16>(column - 1), true);
            }
        }
        // Columns above this number are skipped by PrepareBoundColumns and FetchRow. There may be
        // unbound columns below it.
        m_highestBoundRecord = highest;

        m_getDataAllowed.assign(static_cast<size_t>(m_columnCount) + 1, !m_restrictGetData);
        if (m_restrictGetData)
        {
            // With the restriction, SQLGetData may read only columns after the last bound one.
            // With 5 columns of which 1 and 3 are bound, the highest is 3, so 4 and 5 are allowed;
            // column 2 is neither bound nor allowed, and the result is told that its data is not
            // needed.
            m_getDataAllowed[0] = m_useVariableBookmarks && (0 == highest);
            for (quarn_uint16 column = 1; column <= m_columnCount; ++column)
            {
                m_getDataAllowed[column] = column > highest;
                m_result->SetDataNeeded(static_cast<quarn_uint16>(column - 1),
                                        m_getDataAllowed[column] || (nullptr != m_boundColumns[column].m_record));
            }
        }
        else
        {
            m_getDataAllowed[0] = m_useVariableBookmarks;
        }

        // SQLGetData may have taken type and precision from the old descriptor. Forgetting the
        // last type makes its next call set the target up afresh, and m_repeatable has to go with
        // it, because the repeat path reads m_lastTargetType without testing that it is set.
        if (identityChanged)
        {
            m_ardIdentity = identity;
            for (GetDataColumnState& state : m_getDataColumns)
            {
                state.m_lastTargetType.reset();
                state.m_ardStamp.reset();
                state.m_repeatable = false;
            }
        }
        m_ardChangeCount = changeCount;
        m_boundColumnsValidatedForFetch = true;
        return changeSeen;
    }

    // Gives each bound column the one converter that fits its types. A column has either a
    // variable-width or a fixed-width converter, not both: FetchRow looks at the variable one
    // first, so a leftover would be used in place of the right one. ValidateBoundColumns must have
    // run before.
    void Cursor::CreateConverters()
    {
        QUARN_ASSERT(m_boundColumnsValidatedForFetch);
        QUARN_ASSERT(m_needToUpdateConvertersForBoundColumns);
        for (quarn_uint16 column = 1; column <= m_columnCount; ++column)
        {
            BoundColumnState& state = m_boundColumns[column];
            if (nullptr == state.m_target)
            {
                // Unbound columns lose their converters, which would otherwise go on pointing at a
                // target that belongs to a former binding.
                state.m_variable.Reset();
                state.m_fixed.Reset();
                state.m_changed = false;
                continue;
            }
            const ColumnType& type = m_columnTypes[column - 1];
            // A character column bound as SQL_C_CHAR takes the variable-width converter. The same
            // column bound as an integer, or an integer column bound as SQL_C_CHAR, takes the
            // fixed-width one.
            if (type.m_isCharOrBinary && IsPartWiseCType(state.m_target->GetMetadata()->GetCType()))
            {
                if (!state.m_variable)
                {
                    state.m_fixed.Reset();
                    state.m_variable = Support::MakeAutoPtr<VariableWidthCellConverter>(
                        m_dsiConnection, m_diagMgr, m_result, column,
                        m_semantics->ShouldComputeFullLength(0, type.m_metadata));
                    state.m_variable->SetTarget(state.m_target);
                }
                else if (state.m_changed)
                {
                    state.m_variable->SetTarget(state.m_target);
                }
            }
            else
            {
                if (!state.m_fixed)
                {
                    state.m_variable.Reset();
                    // This converter takes the column counted from 0, while
                    // VariableWidthCellConverter takes it counted from 1: column 3 is passed as 2
                    // here and as 3 above.
                    state.m_fixed = Support::MakeAutoPtr<FixedWidthCellConverter>(
                        m_dsiConnection, m_diagMgr, m_result, static_cast<quarn_uint16>(column - 1), type.m_metadata);
                    state.m_fixed->SetTarget(state.m_target);
                }
                else if (state.m_changed)
                {
                    state.m_fixed->SetTarget(state.m_target);
                }
            }
            // Cleared column by column: if making a later converter throws, the finished ones are
            // not given their target again, while the cursor's own flag stays set and brings the
            // next call back here.
            state.m_changed = false;
        }
        // Every column is as its binding says until the bindings change again.
        m_needToUpdateConvertersForBoundColumns = false;
    }

    // Sets the buffers of all bound columns to the first row of a rowset and works out how far
    // each row moves them. It must run before the rowset's first FetchRow, which only moves the
    // offsets onward.
    void Cursor::PrepareBoundColumns(IRowBindings* in_bindings)
    {
        if (nullptr == in_bindings)
        {
            return;
        }
        // The application's offset is read through its pointer at every call, so it can move all
        // its buffers between two fetches without binding again. No pointer means an offset of 0.
        const SQLLEN* offsetPointer = in_bindings->GetBindOffsetPointer();
        const SQLLEN bindOffset = (nullptr == offsetPointer) ? 0 : *offsetPointer;
        const SQLULEN bindType = in_bindings->GetBindType();
        for (quarn_uint16 column = 1; column <= m_highestBoundRecord; ++column)
        {
            BoundColumnState& state = m_boundColumns[column];
            if (nullptr == state.m_target)
            {
                continue;
            }
            state.m_lengthOffset = bindOffset;
            state.m_target->SetOffset(bindOffset);
            // In a row-wise binding the bind type is the size of the application's row structure,
            // and data and lengths both step by it: with 24 bytes the third row lies at offset 48.
            // In a column-wise binding they step separately: a 20-byte character buffer has its
            // third row at 40, and its third length at two times the size of SQLLEN.
            if (SQL_BIND_BY_COLUMN != bindType)
            {
                state.m_lengthStride = static_cast<SQLLEN>(bindType);
                state.m_dataStride = static_cast<SQLLEN>(bindType);
            }
            else
            {
                state.m_lengthStride = sizeof(SQLLEN);
                state.m_dataStride = ElementSize(state.m_target);
            }
        }
    }

    // Converts the current row into the application's buffers and returns its row status. A failed
    // cell does not end the row: its error is posted with row and column, and the remaining
    // columns are still converted.
    SQLUSMALLINT Cursor::FetchRow(quarn_uint32 in_row)
    {
        // The row number is cast to a signed 32-bit integer for the converters and must fit into
        // one.
        QUARN_ASSERT(in_row <= 2147483647u);
        QUARN_ASSERT(m_highestBoundRecord <= m_columnCount);
        bool hasError = false;
        bool hasWarning = false;
        for (quarn_uint16 column = 1; column <= m_highestBoundRecord; ++column)
        {
            BoundColumnState& state = m_boundColumns[column];
            if (nullptr == state.m_record)
            {
                continue;
            }
            SQLLEN* indicator = AtOffset(state.m_record->GetIndicatorPointer(), state.m_lengthOffset);
            SQLLEN* length = AtOffset(state.m_record->GetOctetLengthPointer(), state.m_lengthOffset);
            try
            {
                quarn_int32 result = 0;
                if (state.m_variable)
                {
                    // The converter is kept from row to row and may still stand inside the
                    // previous row's value, so it has to start again for this one.
                    state.m_variable->Restart();
                    state.m_variable->SetRowNumber(static_cast<quarn_int32>(in_row));
                    result = state.m_variable->Convert(length, indicator);
                }
                else if (state.m_fixed)
                {
                    result = state.m_fixed->ConvertFixedWidthType(length, indicator, in_row);
                }
                if (OUTPUT_DATA_NULL_WITHOUT_INDICATOR == result)
                {
                    m_diagMgr->PostError(Support::DIAG_INDICATOR_VAR_REQD, ODBC_ERROR, u"NullIndPtrNotSupplied", {},
                                         in_row, column);
                    hasError = true;
                }
                else if (OUTPUT_DATA_TRUNCATED == result)
                {
                    // The cell is handed on with its row and column; no warning is posted directly
                    // at this point, unlike the error for a missing indicator.
                    AddTruncatedCell(in_row, column);
                    hasWarning = true;
                }
                else if (OUTPUT_DATA_WARNED == result)
                {
                    // Only the row status is affected; no diagnostic is added here for this
                    // result.
                    hasWarning = true;
                }
            }
            catch (...)
            {
                Support::ErrorException error = CurrentExceptionAsODBCError();
                error.SetRowNumber(in_row, true);
                error.SetColumnNumber(column, true);
                m_diagMgr->PostError(error);
                hasError = true;
            }
            // Done after a failed cell as well. If an error skipped the step, the next row would
            // be written over this one and every later row would land one element too early.
            state.m_lengthOffset += state.m_lengthStride;
            state.m_target->SetOffset(state.m_target->GetOffset() + state.m_dataStride);
        }
        // An error outranks a warning: a row with one truncated and one failed cell is reported as
        // SQL_ROW_ERROR.
        return hasError ? SQL_ROW_ERROR : (hasWarning ? SQL_ROW_SUCCESS_WITH_INFO : SQL_ROW_SUCCESS);
    }

    void Cursor::PostTruncationWarnings(const TruncatedCell* in_cells, quarn_uint32 in_count)
    {
        for (quarn_uint32 i = 0; i < in_count; ++i)
        {
            m_diagMgr->PostWarning(Support::DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, u"StrRightTruncWarn", {},
                                   in_cells[i].m_row, in_cells[i].m_column);
        }
    }

    // Refuses column 0 before anything else, which also keeps GetData's index of column minus 1
    // from wrapping round. The checks change no reading position, so the application can go on
    // with a valid call after a refusal.
    void Cursor::CheckForGetDataErrors(quarn_uint16 in_column)
    {
        // The exceptions are made only on the way out: a call that passes
        // these checks allocates nothing here.
        if (0 == in_column)
        {
            QUARN_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR,
                                                u"BookmarkColumnNotSupported"));
        }
        // The table of allowed columns is filled by ValidateBoundColumns and may be shorter than
        // the column count before that, so its size is tested before it is indexed.
        if ((in_column > m_columnCount) || (in_column >= m_getDataAllowed.size()) || !m_getDataAllowed[in_column])
        {
            ThrowColumnError(Support::DIAG_INVALID_DSCPTR_INDEX, u"InvalidColNumInResultSet", in_column);
        }
        // A restricted cursor reads columns in rising order. After column 4, column 3 is refused,
        // while 4 itself passes so that its value can be read in parts.
        if (m_restrictGetData && (m_lastGetDataColumn > in_column))
        {
            // After such a refusal, reading on past the end of the last column gives an error
            // rather than SQL_NO_DATA, until another read succeeds and sets the flag again.
            m_noDataAllowed = false;
            ThrowColumnError(Support::DIAG_INVALID_DSCPTR_INDEX, u"NotAllowedToGetSpecifiedColumn", in_column);
        }
        if (ON_ROWSET != m_location)
        {
            QUARN_THROW(Support::ErrorException(Support::DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, u"InvalidCursorPos"));
        }
    }

    // Turns a converter's result into the return code of SQLGetData and posts the diagnostic that
    // goes with it. The row is always given as 1, because SQLGetData works on a single row.
    SQLRETURN Cursor::GetDataResult(quarn_int32 in_result, SQLUSMALLINT in_column)
    {
        switch (in_result)
        {
            case OUTPUT_DATA_COMPLETE:
                return SQL_SUCCESS;
            case OUTPUT_DATA_WARNED:
                return SQL_SUCCESS_WITH_INFO;
            case OUTPUT_DATA_NULL_WITHOUT_INDICATOR:
                m_diagMgr->PostError(Support::DIAG_INDICATOR_VAR_REQD, ODBC_ERROR, u"NullIndPtrNotSupplied", {}, 1,
                                     in_column);
                return SQL_ERROR;
            // Every remaining result is treated as truncation. For a value read in parts, the
            // warning tells the application that there is more to fetch with another call.
            default:
            {
                const TruncatedCell cell{1, in_column};
                PostTruncationWarnings(&cell, 1);
                return SQL_SUCCESS_WITH_INFO;
            }
        }
    }

    // Reads one column of the current row into the application's buffer. A repeated fixed-width
    // read reuses target and converter as they stand. Otherwise the target is set up and one of
    // three ways is taken: continuing the value read last, starting a character or binary value
    // that can come in parts, or converting a fixed-width value in one go.
    SQLRETURN Cursor::GetData(IRowBindings* in_bindings, SQLUSMALLINT in_column, SQLSMALLINT in_targetType,
                              SQLPOINTER out_value, SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator)
    {
        CheckForGetDataErrors(in_column);
        if (in_bufferLength < 0)
        {
            QUARN_THROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR,
                                                u"InvalidStrOrBuffLen"));
        }
        GetDataColumnState& state = m_getDataColumns[in_column - 1];
        const ColumnType& type = m_columnTypes[in_column - 1];
        if (state.m_repeatable && (in_targetType == *state.m_lastTargetType) &&
            !(m_partialReadActive && (m_lastGetDataColumn == in_column)))
        {
            // The column's converter and target stand as the last read left
            // them: only the application's buffer is new.  A second read of
            // the same value is not a repeat; it goes the long way to its
            // SQL_NO_DATA.
            Support::SqlCData* target = state.m_target.Get();
            target->SetNull(false);
            target->SetDataPointer(out_value);
            target->SetOffset(0);
            target->SetDataLength(in_bufferLength);
            // The metadata holds the length in 32 bits, so larger buffers are capped: one of
            // 5,000,000,000 bytes is entered as 2,147,483,647.
            target->GetMetadata()->SetOctetLength(static_cast<quarn_uint32>(std::min<SQLLEN>(in_bufferLength, 0x7FFFFFFF)));
            m_semantics->OnGetData(m_statement.GetDSIStatement(), in_column, type.m_metadata, target);
            const quarn_int32 result =
                state.m_fixed->ConvertFixedWidthType(out_lengthOrIndicator, out_lengthOrIndicator, 1);
            m_lastGetDataColumn = in_column;
            m_noDataAllowed = true;
            m_partialReadActive = true;
            return GetDataResult(result, in_column);
        }
        // Set again only at the end of a successful read, so a call that throws or returns
        // SQL_NO_DATA sends the next one through the full setup.
        state.m_repeatable = false;
        // A refused change of C type leaves the value where it was, so that
        // the application can go on reading it with the type it started with.
        bool keepConverter = false;
        try
        {
            SQLSMALLINT cType = in_targetType;
            bool targetChanged = false;
            IRowBindingRecord* record = nullptr;
            const bool fromBindings = (SQL_ARD_TYPE == cType) || (SQL_C_DEFAULT == cType);
            if (fromBindings && (nullptr != in_bindings))
            {
                Support::CriticalSection* lock = in_bindings->GetSharedLock();
                std::optional<Support::CriticalSectionLock> guard;
                if (nullptr != lock)
                {
                    guard.emplace(*lock);
                }
                record = in_bindings->GetRecord(in_column);
            }
            if (SQL_ARD_TYPE == cType)
            {
                // SQL_ARD_TYPE has no meaning without a descriptor record to take the type from.
                // SQL_C_DEFAULT goes on without one.
                if (nullptr == record)
                {
                    QUARN_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR,
                                                        u"InvalidDescIndex"));
                }
                cType = record->GetConciseType();
            }
            if (!state.m_target)
            {
                // The first SQLGetData on the column takes a target from the pool; it is reused
                // for later rows and types and returned by the destructor.
                state.m_target = m_cDataPool->Acquire(cType);
                targetChanged = true;
            }
            else if (!state.m_lastTargetType || (*state.m_lastTargetType != cType) || state.m_ardStamp)
            {
                // A stamp means that precision, scale and length came from the descriptor. They
                // must not carry over into a call that names its type itself, so the target is
                // reset even if the type is the same.
                state.m_target->Reset(cType);
                state.m_ardStamp.reset();
                targetChanged = true;
            }
            else
            {
                state.m_target->SetNull(false);
            }
            if (fromBindings && (nullptr != record))
            {
                Support::SqlCTypeMetadata* metadata = state.m_target->GetMetadata();
                // An interval's record holds its leading precision
                // (SQL_DESC_DATETIME_INTERVAL_PRECISION) where the other
                // types hold their length.
                const Support::SqlCTypeMetadata* bound = record->GetTargetValue()->GetMetadata();
                metadata->SetLengthOrIntervalPrecision(
                    metadata->IsIntervalType() ? bound->GetLengthOrIntervalPrecision()
                                               : static_cast<quarn_uint32>(record->GetOctetLength()));
                // Types such as SQL_C_NUMERIC need a precision and scale, for which SQLGetData has
                // no arguments; the descriptor record supplies them.
                metadata->SetPrecision(record->GetPrecision());
                metadata->SetScale(record->GetScale());
                state.m_ardStamp = record->GetStamp();
                targetChanged = true;
            }
            if (targetChanged)
            {
                // The converter learns of the change when it next converts,
                // also when this call ends before it does (a second read of
                // the value, a refused change of type): otherwise a later
                // call of the same type would convert as the old one did,
                // into a buffer sized for the new.
                state.m_converterCurrent = false;
            }
            // Stored even if the call is refused further down. The next call with the former type
            // then differs from it and resets the target to that type.
            state.m_lastTargetType = cType;

            Support::SqlCData* target = state.m_target.Get();
            target->SetDataPointer(out_value);
            target->SetOffset(0);
            target->SetDataLength(in_bufferLength);
            target->GetMetadata()->SetOctetLength(static_cast<quarn_uint32>(std::min<SQLLEN>(in_bufferLength, 0x7FFFFFFF)));
            if ((SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType))
            {
                // For character targets the length given with the call replaces the one copied
                // from the descriptor record above, since it describes the buffer really passed.
                target->GetMetadata()->SetLengthOrIntervalPrecision(
                    static_cast<quarn_uint32>(std::min<SQLLEN>(in_bufferLength, 0x7FFFFFFF)));
            }
            m_semantics->OnGetData(m_statement.GetDSIStatement(), in_column, type.m_metadata, target);

            // A call with a buffer length of 0 asks just for the length. It does not count as a
            // read, so the next call with a real buffer begins at the start of the value. A column
            // that already has a variable-width converter is left out: there a length of 0 is an
            // ordinary read.
            const bool probe = (0 == in_bufferLength) && !state.m_variable &&
                               IsVariableLengthTarget(cType, type.m_metadata);
            if (probe)
            {
                // The column's SQL type and the connection's converters stay
                // as they are for the cursor's life: a C type that passed once
                // passes again.
                if (state.m_probedType != cType)
                {
                    CheckForIllegalConversion(type.m_sqlType, cType, in_column);
                    state.m_probedType = cType;
                }
                // Written before the conversion, so that a length the converter stores replaces
                // it; otherwise the application learns that the total is unknown.
                if (nullptr != out_lengthOrIndicator)
                {
                    *out_lengthOrIndicator = SQL_NO_TOTAL;
                }
            }

            quarn_int32 result = 0;
            // The same column again with no fetch in between continues its value. By the ODBC
            // rules, 10 single-byte characters read as SQL_C_CHAR into 6 bytes give 5 characters
            // with a warning, then 5 with SQL_SUCCESS, then SQL_NO_DATA.
            if (m_partialReadActive && (m_lastGetDataColumn == in_column))
            {
                // Fixed-width values have no parts, so reading an integer column a second time
                // ends here at once.
                if (!state.m_variable || !state.m_variable->GetStrategy()->HasDataRemaining())
                {
                    if (m_noDataAllowed)
                    {
                        QUARN_LOG_WARNING(m_statement.GetLog(), "Quarn::ODBC", "Cursor", "GetData",
                                          "Tried to fetch past the end of a column?");
                        return SQL_NO_DATA;
                    }
                    ThrowColumnError(Support::DIAG_INVALID_DSCPTR_INDEX, u"NotAllowedToGetSpecifiedColumn",
                                     in_column);
                }
                // The types are compared as the converter resolves them, so SQL_C_DEFAULT and the
                // type it stands for can follow each other within one value.
                if (state.m_variable->ResolveCType(cType) != state.m_variable->GetStrategy()->GetCType())
                {
                    keepConverter = true;
                    ThrowColumnError(Support::DIAG_GENERAL_ERROR, u"ChangeTypesInMultipartSQLGetDataNotSupported",
                                     in_column);
                }
                if (!state.m_converterCurrent)
                {
                    // Only the target is exchanged. There is no Restart on this path, as it would
                    // return to the beginning of the value.
                    state.m_variable->SetTarget(target);
                    state.m_converterCurrent = true;
                }
                state.m_variable->SetRowNumber(1);
                result = state.m_variable->Convert(out_lengthOrIndicator, out_lengthOrIndicator);
            }
            else if (type.m_isCharOrBinary && IsPartWiseCType(cType))
            {
                if (!state.m_variable)
                {
                    state.m_fixed.Reset();
                    // Checked before the converter is made, so that a refused type leaves none
                    // behind for a later call to use.
                    CheckForIllegalConversion(type.m_sqlType, cType, in_column);
                    state.m_variable = Support::MakeAutoPtr<VariableWidthCellConverter>(m_dsiConnection, m_diagMgr,
                                                                                    m_result, in_column, false);
                    // Set for SQLGetData only; the converters of bound columns, which restart for
                    // each row, do not get it.
                    state.m_variable->SetPartsContinue(true);
                    state.m_converterCurrent = false;
                }
                if (!state.m_converterCurrent)
                {
                    state.m_variable->SetTarget(target);
                    state.m_converterCurrent = true;
                }
                // The converter may be left from an earlier row or from a value read half-way. If
                // part of column 1 is read, then column 2, then column 1 again, the last call
                // begins at the start of the value.
                state.m_variable->Restart();
                state.m_variable->SetRowNumber(1);
                result = state.m_variable->Convert(out_lengthOrIndicator, out_lengthOrIndicator);
            }
            else
            {
                if (!state.m_fixed)
                {
                    state.m_variable.Reset();
                    CheckForIllegalConversion(type.m_sqlType, cType, in_column);
                    state.m_fixed = Support::MakeAutoPtr<FixedWidthCellConverter>(
                        m_dsiConnection, m_diagMgr, m_result, static_cast<quarn_uint16>(in_column - 1),
                        type.m_metadata);
                    state.m_converterCurrent = false;
                }
                if (!state.m_converterCurrent)
                {
                    state.m_fixed->SetTarget(target);
                    state.m_converterCurrent = true;
                }
                result = state.m_fixed->ConvertFixedWidthType(out_lengthOrIndicator, out_lengthOrIndicator, 1);
            }

            if (probe)
            {
                // Dropped so that another call with length 0 is recognised as a probe again; with
                // a converter in place it would count as a read.
                state.m_variable.Reset();
            }
            else
            {
                // Noted after the conversion, so a first read that throws does not count and the
                // application may try the column again without getting SQL_NO_DATA.
                m_lastGetDataColumn = in_column;
                m_noDataAllowed = true;
                m_partialReadActive = true;
                // A type from the ARD is read again from the ARD each time,
                // and a character or binary target takes its lengths from
                // the call: neither repeats as it is.
                state.m_repeatable = state.m_fixed && !state.m_variable && !fromBindings && !state.m_ardStamp &&
                                     !IsPartWiseCType(cType) && (SQL_C_BINARY != cType);
            }
            return GetDataResult(result, in_column);
        }
        catch (...)
        {
            // A variable-width converter that failed may stand anywhere in its value, so a later
            // read gets a new one. After a refused change of type it is kept, together with its
            // position.
            if (!keepConverter)
            {
                state.m_variable.Reset();
            }
            QUARN_LOG_DEBUG(m_statement.GetLog(), "Quarn::ODBC", "Cursor", "GetData", "Rethrowing current exception");
            throw;
        }
    }
}
}
