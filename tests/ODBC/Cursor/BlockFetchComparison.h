// The comparison of the block path with the per-row path through the
// statement's fetch calls on the test data store: the same result is fetched
// once with blocks delivered and once with blocks refused, and every fetch
// must give the same return code, rows fetched, row statuses, diagnostic
// records (SQLSTATE, row, column, native code), element bytes, lengths and
// indicators.  The bytes and lengths of a cell that failed are undefined and
// left out; a truncated value's length may be SQL_NO_TOTAL on the per-row
// path, whose strategies do not always read ahead.
#pragma once

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Connection/ConnectionFixture.h"
#include "ODBC/CInterface/CInterfaceDescriptor.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

namespace BlockFetchComparisonDetail
{
    using namespace QuarnOdbcTest;
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    namespace CD = Quarn::ODBC::CInterfaceStatementData;
    namespace CDesc = Quarn::ODBC::CInterfaceDescriptor;
    using namespace Quarn::Support;

    // Buffers are filled with this byte before each fetch. Memory that neither path writes stays
    // equal on both sides, while a stray write by one path shows as a difference.
    constexpr char PATTERN = '\x5A';

    // How a column's length and indicator pointers are bound. SHARED gives both the same address
    // through SQLBindCol; the other choices set the descriptor fields one by one, so either
    // pointer or both may be missing.
    enum class Lengths
    {
        SHARED,
        SEPARATE,
        LENGTH_ONLY,
        INDICATOR_ONLY,
        NONE
    };

    // One bound column. The same structure drives the buffer layout, the calls that bind it and
    // the choice of how its bytes are compared.
    struct Binding
    {
        SQLUSMALLINT m_column;
        SQLSMALLINT m_cType;
        /// The buffer length of a character or binary target; fixed-size
        /// targets take their type's size.
        SQLLEN m_bufferLength;
        Lengths m_lengths;
    };

    // Describes one run completely, so that the same plan can be executed twice with nothing but
    // block delivery changed. m_rowsets needs at least one entry, because Run takes its largest
    // element.
    struct Plan
    {
        std::vector<Binding> m_bindings;
        /// The rowset size of each fetch; the last one repeats until the end.
        std::vector<SQLULEN> m_rowsets;
        bool m_rowWise = false;
        SQLLEN m_bindOffset = 0;
        SQLULEN m_maxRows = 0;
        // Passed to the test data store as its block size. A value below or not dividing the
        // rowset size makes a rowset span several blocks.
        quarn_uint32 m_blockRows = 1024;
        /// After this many fetches the bindings become m_rebound.
        size_t m_rebindAfter = 0;
        // Used only when m_rebindAfter is not 0. With 2, the first two fetches use m_bindings and
        // the third is the first to use these.
        std::vector<Binding> m_rebound;
    };

    // A raw copy of what one row's memory held after the fetch. A length or indicator that was not
    // bound reads as a word full of PATTERN bytes, which is a valid outcome and is compared like
    // any other.
    struct CellOutcome
    {
        std::string m_bytes;
        SQLLEN m_length;
        SQLLEN m_indicator;
    };

    // The application's view of a single fetch, copied out of the buffers because the next fetch
    // overwrites them. It carries its own bindings, since a plan may change them between fetches.
    struct FetchOutcome
    {
        SQLRETURN m_returnCode = 0;
        SQLULEN m_fetched = 0;
        std::vector<SQLUSMALLINT> m_status;
        /// "state row column native" per record.
        std::vector<std::string> m_records;
        // The keys are the row number within the rowset, counted from 1, and the column number,
        // exactly as the diagnostic record reports them.
        std::set<std::pair<SQLLEN, SQLINTEGER>> m_failed;
        std::set<std::pair<SQLLEN, SQLINTEGER>> m_truncated;
        /// By binding, then row.
        std::vector<std::vector<CellOutcome>> m_cells;
        std::vector<Binding> m_bindings;
    };

    inline SQLLEN ElementSize(const Binding& in_binding)
    {
        SqlCTypeMetadataFactory factory;
        Quarn::Support::AutoPtr<SqlCTypeMetadata> metadata(factory.CreateNewSqlCTypeMetadata(in_binding.m_cType));
        // A fixed-length C type ignores the buffer length given in the binding, so the layout must
        // too. SQL_C_CHAR with a buffer of 10 takes 10 bytes, while a 4-byte integer takes 4
        // whatever the binding says.
        return metadata->IsFixedLength() ? static_cast<SQLLEN>(metadata->GetValueSize()) : in_binding.m_bufferLength;
    }

    // Rounds up to a multiple of 8 so that the length words after the data are aligned: 5 becomes
    // 12 / 8 * 8 = 8, 8 stays 8 and 0 stays 0.
    inline SQLLEN Align(SQLLEN in_size) { return (in_size + 7) / 8 * 8; }

    /// The buffers of one set of bindings for in_rows rows.
    class Buffers
    {
    public:
        // Lays out data, length and indicator per binding and records their offsets. With 8-byte
        // words, one 4-byte column over 3 rows gives, by column, data at 0, lengths at 16,
        // indicators at 40 and 64 bytes in total. By row it gives 0, 8 and 16 within a record of
        // 24 bytes, repeated per row.
        Buffers(const std::vector<Binding>& in_bindings, SQLULEN in_rows, bool in_rowWise, SQLLEN in_bindOffset)
            : m_bindings(in_bindings), m_rows(in_rows), m_rowWise(in_rowWise), m_bindOffset(in_bindOffset)
        {
            SQLLEN at = 0;
            for (const Binding& binding : m_bindings)
            {
                const SQLLEN element = ElementSize(binding);
                m_elements.push_back(element);
                if (m_rowWise)
                {
                    m_data.push_back(at);
                    // A binding with buffer length 0 still gets a place of its own, so its address
                    // differs from that of its length word.
                    at += Align(std::max<SQLLEN>(element, 1));
                    m_length.push_back(at);
                    m_indicator.push_back(at + static_cast<SQLLEN>(sizeof(SQLLEN)));
                    at += 2 * static_cast<SQLLEN>(sizeof(SQLLEN));
                }
                else
                {
                    m_data.push_back(at);
                    at += Align(std::max<SQLLEN>(element, 1) * static_cast<SQLLEN>(in_rows));
                    m_length.push_back(at);
                    at += static_cast<SQLLEN>(sizeof(SQLLEN) * in_rows);
                    m_indicator.push_back(at);
                    at += static_cast<SQLLEN>(sizeof(SQLLEN) * in_rows);
                }
            }
            m_recordSize = m_rowWise ? at : 0;
            const SQLLEN total = m_rowWise ? at * static_cast<SQLLEN>(in_rows) : at;
            // The bind offset shifts each address the driver uses, so the memory is longer by that
            // amount. The 8 further bytes keep the block from being empty when there are no
            // bindings.
            m_memory.assign(static_cast<size_t>(total + in_bindOffset + 8), PATTERN);
        }

        /// The address the application binds (before the bind offset).
        char* Bound(SQLLEN in_offset) { return m_memory.data() + in_offset; }
        /// The address of a row's item (after the bind offset).
        char* At(SQLLEN in_offset, SQLLEN in_stride, SQLULEN in_row)
        {
            return m_memory.data() + m_bindOffset + in_offset + in_stride * static_cast<SQLLEN>(in_row);
        }

        CellOutcome Cell(size_t in_binding, SQLULEN in_row)
        {
            // By row, each item steps by the whole record. By column, data steps by its element
            // size and the words by their own size. These strides must match what Bind tells the
            // statement, or the wrong memory is compared.
            const SQLLEN dataStride = m_rowWise ? m_recordSize : std::max<SQLLEN>(m_elements[in_binding], 1);
            const SQLLEN wordStride = m_rowWise ? m_recordSize : static_cast<SQLLEN>(sizeof(SQLLEN));
            CellOutcome cell;
            cell.m_bytes.assign(At(m_data[in_binding], dataStride, in_row), static_cast<size_t>(m_elements[in_binding]));
            // The words are copied out and not read through a pointer, because a bind offset that
            // is not a multiple of 8 leaves them unaligned.
            std::memcpy(&cell.m_length, At(m_length[in_binding], wordStride, in_row), sizeof(SQLLEN));
            std::memcpy(&cell.m_indicator, At(m_indicator[in_binding], wordStride, in_row), sizeof(SQLLEN));
            return cell;
        }

        void Fill() { std::fill(m_memory.begin(), m_memory.end(), PATTERN); }

        std::vector<Binding> m_bindings;
        SQLULEN m_rows;
        bool m_rowWise;
        SQLLEN m_bindOffset;
        SQLLEN m_recordSize = 0;
        std::vector<SQLLEN> m_elements, m_data, m_length, m_indicator;
        std::vector<char> m_memory;
    };

    // Tests choose the typed result in the store's configuration, describe the fetches in a Plan
    // and call Compare. Compare executes the plan through Run twice, and Run uses Bind and
    // ReadRecords around each fetch.
    class BlockFetchComparison : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            const SQLRETURN rc = DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512);
            std::string said;
            // The records are collected before the assertion so that its message can say why the
            // connect failed. A fatal failure in SetUp also keeps the test body from running
            // without a connection.
            for (const DiagRecordView& record : Records(SQL_HANDLE_DBC, m_dbc))
            {
                said += " [" + record.m_state + "] " + record.m_text;
            }
            ASSERT_EQ(SQL_SUCCESS, rc) << said;
        }

        void SetAttribute(SQLHANDLE in_stmt, SQLINTEGER in_attribute, SQLULEN in_value)
        {
            ASSERT_TRUE(SQL_SUCCEEDED(CS::SQLSetStmtAttrW(in_stmt, in_attribute, reinterpret_cast<SQLPOINTER>(in_value),
                                                          SQL_IS_UINTEGER)));
        }

        // The statement stores these addresses and writes through them in later fetches, so the
        // buffers must stay alive and unmoved until the next Bind or until the statement is done.
        void Bind(SQLHANDLE in_stmt, Buffers& io_buffers)
        {
            SQLHDESC ard = SQL_NULL_HDESC;
            ASSERT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(in_stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
            // Columns of an earlier set that the new one lacks would otherwise stay bound to the
            // old buffers.
            ASSERT_TRUE(SQL_SUCCEEDED(CI::SQLFreeStmt(in_stmt, SQL_UNBIND)));
            SetAttribute(in_stmt, SQL_ATTR_ROW_BIND_TYPE,
                         io_buffers.m_rowWise ? static_cast<SQLULEN>(io_buffers.m_recordSize) : SQL_BIND_BY_COLUMN);
            for (size_t i = 0; i < io_buffers.m_bindings.size(); ++i)
            {
                const Binding& binding = io_buffers.m_bindings[i];
                SQLLEN* length = reinterpret_cast<SQLLEN*>(io_buffers.Bound(io_buffers.m_length[i]));
                SQLLEN* indicator = reinterpret_cast<SQLLEN*>(io_buffers.Bound(io_buffers.m_indicator[i]));
                // SQLBindCol sets the length and the indicator pointer together, to the same
                // address or to null. It therefore has to come before the descriptor calls below,
                // whose separate addresses it would overwrite.
                ASSERT_EQ(SQL_SUCCESS, CD::SQLBindCol(in_stmt, binding.m_column, binding.m_cType,
                                                      io_buffers.Bound(io_buffers.m_data[i]), binding.m_bufferLength,
                                                      (Lengths::SHARED == binding.m_lengths) ? length : nullptr));
                const bool separateLength =
                    (Lengths::SEPARATE == binding.m_lengths) || (Lengths::LENGTH_ONLY == binding.m_lengths);
                const bool separateIndicator =
                    (Lengths::SEPARATE == binding.m_lengths) || (Lengths::INDICATOR_ONLY == binding.m_lengths);
                if (separateLength)
                {
                    ASSERT_EQ(SQL_SUCCESS, CDesc::SQLSetDescFieldW(ard, static_cast<SQLSMALLINT>(binding.m_column),
                                                                   SQL_DESC_OCTET_LENGTH_PTR, length, 0));
                }
                if (separateIndicator)
                {
                    ASSERT_EQ(SQL_SUCCESS, CDesc::SQLSetDescFieldW(ard, static_cast<SQLSMALLINT>(binding.m_column),
                                                                   SQL_DESC_INDICATOR_PTR, indicator, 0));
                }
            }
        }

        // Turns the records of the last call into comparable text and sorts their cells into
        // failed and truncated. SQL_NO_DATA is what ends the loop, so record numbers are tried
        // from 1 until none is left.
        void ReadRecords(SQLHANDLE in_stmt, FetchOutcome& io_outcome)
        {
            for (SQLSMALLINT i = 1;; ++i)
            {
                SQLWCHAR state[6] = {};
                SQLINTEGER native = 0;
                if (SQL_NO_DATA == CI::SQLGetDiagRecW(SQL_HANDLE_STMT, in_stmt, i, state, &native, nullptr, 0, nullptr))
                {
                    return;
                }
                SQLLEN row = 0;
                SQLINTEGER column = 0;
                CI::SQLGetDiagFieldW(SQL_HANDLE_STMT, in_stmt, i, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
                CI::SQLGetDiagFieldW(SQL_HANDLE_STMT, in_stmt, i, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
                const std::string text = N16(state, 5);
                io_outcome.m_records.push_back(text + " " + std::to_string(row) + " " + std::to_string(column) + " " +
                                               std::to_string(native));
                // 01004 marks a cut cell, other states of class 01 are plain warnings, and the
                // rest count as failures. A 22003 at row 3, column 2 puts {3, 2} into m_failed,
                // and a 01000 goes into neither set.
                if ("01004" == text)
                {
                    io_outcome.m_truncated.insert({row, column});
                }
                else if (0 != text.rfind("01", 0))
                {
                    io_outcome.m_failed.insert({row, column});
                }
            }
        }

        /// A call keeps a bounded number of records and one that counts the
        /// rest: when records were left out, the cells of the rows that
        /// failed or were cut are compared by the rows' statuses only.
        static void KeepOutRowsWithoutRecords(FetchOutcome& io_outcome)
        {
            // The record that counts the rest is recognized as a final 01000 with row number -1,
            // ODBC's value for "no row". Without it the list is complete and the cells stay as
            // ReadRecords sorted them.
            if (io_outcome.m_records.empty() || (0 != io_outcome.m_records.back().rfind("01000 -1 ", 0)))
            {
                return;
            }
            for (size_t row = 1; row <= io_outcome.m_status.size(); ++row)
            {
                const SQLUSMALLINT status = io_outcome.m_status[row - 1];
                if ((SQL_ROW_ERROR == status) || (SQL_ROW_SUCCESS_WITH_INFO == status))
                {
                    for (const Binding& binding : io_outcome.m_bindings)
                    {
                        // Without its record, the column that failed in this row is unknown, so
                        // each bound column of the row is left out of the cell comparison.
                        io_outcome.m_failed.insert({static_cast<SQLLEN>(row), binding.m_column});
                    }
                }
            }
        }

        /// Every fetch of the plan over the configured typed result.
        std::vector<FetchOutcome> Run(const Plan& in_plan, bool in_blocks)
        {
            // The store is configured before the statement executes, and the block counter starts
            // at 0 so that it describes this run alone.
            StoreConfig().m_typed.m_blockRows = in_plan.m_blockRows;
            StoreConfig().m_typed.m_blocksFetched = 0;
            SQLHANDLE stmt = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt));
            // Buffers and status array are sized once for the largest rowset, so the rowset can
            // change between fetches without binding again.
            const SQLULEN largest = *std::max_element(in_plan.m_rowsets.begin(), in_plan.m_rowsets.end());
            SQLLEN bindOffset = in_plan.m_bindOffset;
            SetAttribute(stmt, SQL_ATTR_MAX_ROWS, in_plan.m_maxRows);
            Quarn::Support::AutoPtr<Buffers> buffers =
                Quarn::Support::MakeAutoPtr<Buffers>(in_plan.m_bindings, largest, in_plan.m_rowWise, in_plan.m_bindOffset);
            std::vector<SQLUSMALLINT> status(largest);
            SQLULEN fetched = 0;
            // From here on the statement writes to status and fetched and reads bindOffset by
            // address at each fetch. These locals must not move or end before the statement is
            // freed.
            EXPECT_TRUE(SQL_SUCCEEDED(CS::SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0)));
            EXPECT_TRUE(SQL_SUCCEEDED(CS::SQLSetStmtAttrW(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)));
            EXPECT_TRUE(SQL_SUCCEEDED(CS::SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_BIND_OFFSET_PTR, &bindOffset, 0)));
            // The suffix in the statement text is the one difference between the two runs; it
            // makes the store refuse blocks.
            QuarnOdbcTest::Wide text(m_statement + (in_blocks ? "" : " NOBLOCKS"));
            EXPECT_EQ(SQL_SUCCESS, CS::SQLExecDirectW(stmt, text.Get(), SQL_NTS));
            Bind(stmt, *buffers);
            std::vector<FetchOutcome> outcomes;
            // The limit ends a run whose cursor never reports SQL_NO_DATA, so a faulty fetch path
            // fails the test instead of hanging it.
            for (size_t fetch = 0; fetch < 10000; ++fetch)
            {
                if ((0 != in_plan.m_rebindAfter) && (fetch == in_plan.m_rebindAfter))
                {
                    // New buffers are created and bound with no fetch in between, because the
                    // statement still holds the addresses of the replaced ones until Bind has run.
                    buffers = Quarn::Support::MakeAutoPtr<Buffers>(in_plan.m_rebound, largest, in_plan.m_rowWise,
                                                        in_plan.m_bindOffset);
                    Bind(stmt, *buffers);
                }
                // Past the end of the list the last size is reused: {10, 3} fetches 10 rows first
                // and 3 in each later call.
                const SQLULEN rowset = in_plan.m_rowsets[std::min(fetch, in_plan.m_rowsets.size() - 1)];
                SetAttribute(stmt, SQL_ATTR_ROW_ARRAY_SIZE, rowset);
                // Without the refill, a cell that the path forgot to write could still hold a
                // plausible value from the fetch before.
                buffers->Fill();
                // 99 is no ODBC row status, so an entry the driver leaves untouched stays
                // recognizable. The fetched count gets the same mark.
                std::fill(status.begin(), status.end(), static_cast<SQLUSMALLINT>(99));
                fetched = 99;
                FetchOutcome outcome;
                outcome.m_returnCode = CS::SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0);
                outcome.m_fetched = fetched;
                outcome.m_status.assign(status.begin(), status.begin() + static_cast<std::ptrdiff_t>(rowset));
                outcome.m_bindings = buffers->m_bindings;
                // The records are read before any further call on the statement can replace them.
                // The next step needs the statuses and bindings stored above as well, so it comes
                // last.
                ReadRecords(stmt, outcome);
                KeepOutRowsWithoutRecords(outcome);
                for (size_t i = 0; i < buffers->m_bindings.size(); ++i)
                {
                    outcome.m_cells.emplace_back();
                    // Rows beyond the fetched count are copied too, so a write into a row that was
                    // not delivered also shows up in the comparison.
                    for (SQLULEN row = 0; row < rowset; ++row)
                    {
                        outcome.m_cells.back().push_back(buffers->Cell(i, row));
                    }
                }
                outcomes.push_back(std::move(outcome));
                // The final outcome is stored before the loop ends, so what the fetch without data
                // returned is compared like the others.
                if (SQL_NO_DATA == outcomes.back().m_returnCode)
                {
                    break;
                }
            }
            EXPECT_TRUE(SQL_SUCCEEDED(CS::SQLCloseCursor(stmt)));
            EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_STMT, stmt));
            // The counter is saved here because the next Run sets the store's own back to 0.
            m_blocksFetched = StoreConfig().m_typed.m_blocksFetched;
            return outcomes;
        }

        /// Both paths over the plan; they must agree.  Returns the rows the
        /// block path delivered.
        quarn_uint64 Compare(const Plan& in_plan, const std::string& in_name)
        {
            SCOPED_TRACE(in_name);
            const std::vector<FetchOutcome> rows = Run(in_plan, false);
            m_rowByRow = rows;
            // Shows that the reference run did not use blocks; otherwise the block path would be
            // compared with itself.
            EXPECT_EQ(0u, m_blocksFetched);
            const std::vector<FetchOutcome> blocks = Run(in_plan, true);
            EXPECT_EQ(rows.size(), blocks.size());
            quarn_uint64 delivered = 0;
            // A different number of fetches is already reported above. The smaller count keeps the
            // loop inside both lists and still shows where they first differ.
            for (size_t fetch = 0; fetch < std::min(rows.size(), blocks.size()); ++fetch)
            {
                SCOPED_TRACE(testing::Message() << "fetch " << fetch + 1);
                const FetchOutcome& want = rows[fetch];
                const FetchOutcome& got = blocks[fetch];
                EXPECT_EQ(want.m_returnCode, got.m_returnCode);
                EXPECT_EQ(want.m_fetched, got.m_fetched);
                // The first fetch that finds no row leaves the statuses of
                // the per-row path alone; the block path marks them absent.
                if (SQL_NO_DATA != want.m_returnCode)
                {
                    EXPECT_EQ(want.m_status, got.m_status);
                }
                EXPECT_EQ(want.m_records, got.m_records);
                // Rows of fetches that returned data or an error are added up, and a closing
                // SQL_NO_DATA adds nothing: fetches of 10, 10 and 3 rows give 23.
                delivered += (SQL_SUCCEEDED(got.m_returnCode) || (SQL_ERROR == got.m_returnCode)) ? got.m_fetched : 0;
                for (size_t i = 0; i < want.m_cells.size(); ++i)
                {
                    const Binding& binding = want.m_bindings[i];
                    for (size_t row = 0; row < want.m_cells[i].size(); ++row)
                    {
                        const std::pair<SQLLEN, SQLINTEGER> cell{static_cast<SQLLEN>(row + 1), binding.m_column};
                        // Looking at the reference's failures is enough, since both record lists
                        // were compared above and a difference has been reported there.
                        if (want.m_failed.count(cell) > 0)
                        {
                            continue;
                        }
                        SCOPED_TRACE(testing::Message() << "row " << row + 1 << " column " << binding.m_column
                                                        << " C type " << binding.m_cType);
                        const CellOutcome& a = want.m_cells[i][row];
                        const CellOutcome& b = got.m_cells[i][row];
                        if ((want.m_truncated.count(cell) > 0) &&
                            ((SQL_C_CHAR == binding.m_cType) || (SQL_C_WCHAR == binding.m_cType)))
                        {
                            // A cut narrow text may end a character earlier
                            // on the block path, which keeps whole characters
                            // unless none fits; compared up to its terminator.
                            const size_t unit = (SQL_C_WCHAR == binding.m_cType) ? 2 : 1;
                            size_t end = 0;
                            // Finds the terminator of the block path's text. For the bytes "ab",
                            // zero, then filler, end stops at 2 and the first two bytes of both
                            // sides are compared; the filler after it may differ.
                            while ((end + unit <= b.m_bytes.size()) &&
                                   (b.m_bytes.substr(end, unit) != std::string(unit, '\0')))
                            {
                                end += unit;
                            }
                            EXPECT_EQ(a.m_bytes.substr(0, end), b.m_bytes.substr(0, end));
                            // If no terminator was found, end has reached the size of the buffer
                            // and this check fails.
                            EXPECT_GT(b.m_bytes.size(), end) << "not terminated";
                        }
                        else
                        {
                            EXPECT_EQ(a.m_bytes, b.m_bytes);
                        }
                        // The one accepted difference is a cut cell where the per-row path says
                        // SQL_NO_TOTAL and the block path knows the length, such as 20. A negative
                        // length from the block path is still compared and must be equal.
                        if (!((SQL_NO_TOTAL == a.m_length) && (want.m_truncated.count(cell) > 0) &&
                              (b.m_length >= 0)))
                        {
                            EXPECT_EQ(a.m_length, b.m_length);
                        }
                        // Where no separate indicator was bound, both sides must still hold the
                        // fill pattern, so this also catches writes to an unbound word.
                        EXPECT_EQ(a.m_indicator, b.m_indicator);
                    }
                }
            }
            return delivered;
        }

        /// The statement of both runs; the per-row run adds "NOBLOCKS".
        std::string m_statement = "TYPED";
        // Blocks the store counted during the latest Run.
        quarn_uint64 m_blocksFetched = 0;
        /// The per-row path's fetches of the last comparison.
        std::vector<FetchOutcome> m_rowByRow;
    };
}
