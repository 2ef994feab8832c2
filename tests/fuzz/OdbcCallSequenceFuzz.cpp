// Sequences of ODBC calls on one statement, in valid and invalid orders, over
// the engine's typed in-memory tables and the test store's scripted texts.
// The input is read as a list of calls: one byte chooses the call, the bytes
// after it its small arguments (a statement is one of a fixed list, a SQL
// text with a fuzzed tail).  Every buffer handed to the driver is the
// harness's and outlives the statement, sized for the largest row array and
// parameter set the harness lets it set, so that whatever the driver reads or
// writes out of bounds is the driver's fault.  Every answer is clean; only a
// crash, an assertion, a sanitizer report, a hang or a leak is a finding.
#include <array>
#include <cstring>

#include "EngineFuzzSupport.h"
#include "FuzzReach.h"
#include "ODBC/CInterface/CInterfaceDescriptor.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace QuarnEngineFuzz;
    namespace CD = Quarn::ODBC::CInterfaceStatementData;
    namespace CR = Quarn::ODBC::CInterfaceDescriptor;

    /// The largest row array and parameter set the harness sets, the bytes of
    /// one value in a bound buffer (the row size of row-wise binding too).
    constexpr std::size_t MAX_ROWS = 8;
    constexpr std::size_t SLOT_BYTES = 64;
    /// A bound buffer: its rows and one zeroed slot after them, so that a
    /// text read up to its terminator never leaves it.
    constexpr std::size_t BUFFER_BYTES = (MAX_ROWS + 1) * SLOT_BYTES;
    constexpr std::size_t BOUND_COLUMNS = 10;
    constexpr std::size_t BOUND_PARAMETERS = 4;
    /// The most calls one input makes.
    constexpr int MAX_CALLS = 256;
    /// The longest tail a statement text takes from the input.
    constexpr std::size_t MAX_TAIL = 24;

    struct alignas(16) Buffer
    {
        std::array<char, BUFFER_BYTES> m_bytes{};
        /// One indicator per row for column-wise binding and per row size for
        /// row-wise binding: the same value wherever the driver looks.
        std::array<SQLLEN, BUFFER_BYTES / sizeof(SQLLEN)> m_indicators{};
    };

    struct Buffers
    {
        std::array<Buffer, BOUND_COLUMNS> m_columns;
        std::array<Buffer, BOUND_PARAMETERS> m_parameters;
        Buffer m_scratch;
        SQLULEN m_rowsFetched = 0;
        std::array<SQLUSMALLINT, MAX_ROWS> m_rowStatus{};
        std::array<SQLUSMALLINT, MAX_ROWS> m_parameterStatus{};
        SQLULEN m_parametersProcessed = 0;
    };

    /// The statements a sequence chooses from: SQL over the tables (with and
    /// without markers, failing at prepare, at execution and at fetch) and
    /// the test store's scripted results.
    const std::vector<std::string>& Statements()
    {
        static const std::vector<std::string> s_statements = {
            "SELECT ID, NAME, WNAME FROM TXT",
            "SELECT * FROM NUMS",
            "SELECT * FROM EVENTS ORDER BY DAY DESC",
            "SELECT REGION, COUNT(*) FROM CUSTOMERS GROUP BY REGION",
            "SELECT C.NAME, O.AMOUNT, O.PLACED FROM CUSTOMERS C JOIN ORDERS O ON C.ID = O.CUSTOMER_ID",
            "SELECT DISTINCT STATUS FROM ORDERS",
            "SELECT ID FROM NUMS WHERE ID > ?",
            "SELECT NAME FROM TXT WHERE NAME = ? OR ID = ?",
            "SELECT ID, AMOUNT FROM ORDERS WHERE AMOUNT < ? AND PLACED > ?",
            "SELECT A FROM T UNION SELECT C FROM U",
            "SELECT * FROM T WHERE A IN (SELECT C FROM U)",
            "SELECT TOP 2 * FROM ORDERS ORDER BY AMOUNT",
            "SELECT CAST(NAME AS INTEGER) FROM TXT",
            "SELECT 1 / (ID - 2) FROM NUMS",
            "SELECT * FROM EMPTY",
            "SELECT FROM",
            "SELECT * FROM MISSING",
            "INSERT INTO T (A) VALUES (?)",
            "ROWS:3",
            "COUNT:2 ROWS:1",
            "ROWS:0 COUNT:?",
            "PARAMS:1 ECHO ROWS:2",
            "PARAMS:2 SETS:0,4 COUNT:1",
            "EXECFAIL",
            "BADSQL",
            // Markers under aggregates, and under a COALESCE that repeats
            // the aggregate: typed by what is bound for them when they run.
            "SELECT COALESCE(1, COUNT(?))",
            "SELECT COALESCE(COUNT(?), 1) FROM NUMS",
            "SELECT COALESCE(ID, COUNT(?)) FROM NUMS GROUP BY ID",
            "SELECT MAX(?), MIN(?) FROM TXT",
            "SELECT SUM(?), AVG(?) FROM NUMS",
            "SELECT SUM(ID * ?), (SELECT MAX(?) FROM TXT) FROM NUMS",
        };
        return s_statements;
    }

    /// The input as a stream of small arguments; past its end every byte is 0.
    class Reader
    {
    public:
        Reader(const std::uint8_t* in_data, std::size_t in_size) : m_data(in_data), m_size(in_size) {}

        bool AtEnd() const { return 0 == m_size; }

        std::uint8_t Byte()
        {
            if (0 == m_size)
            {
                return 0;
            }
            --m_size;
            return *m_data++;
        }

        template <typename T, std::size_t N>
        T Choose(const T (&in_choices)[N])
        {
            return in_choices[Byte() % N];
        }

        /// Up to in_count bytes into out_target (which holds that many).
        std::size_t Bytes(char* out_target, std::size_t in_count)
        {
            const std::size_t count = std::min(in_count, m_size);
            if (0 != count)
            {
                std::memcpy(out_target, m_data, count);
            }
            m_data += count;
            m_size -= count;
            return count;
        }

    private:
        const std::uint8_t* m_data;
        std::size_t m_size;
    };

    const SQLSMALLINT C_TYPES[] = {SQL_C_CHAR,      SQL_C_WCHAR,     SQL_C_SLONG,          SQL_C_SBIGINT,
                                   SQL_C_DOUBLE,    SQL_C_FLOAT,     SQL_C_NUMERIC,        SQL_C_TYPE_DATE,
                                   SQL_C_TYPE_TIME, SQL_C_BIT,       SQL_C_TYPE_TIMESTAMP, SQL_C_BINARY,
                                   SQL_C_DEFAULT,   SQL_C_STINYINT,  SQL_C_GUID,           SQL_C_INTERVAL_DAY,
                                   SQL_ARD_TYPE,    SQL_C_USHORT,    0x1234};
    const SQLSMALLINT SQL_TYPES[] = {SQL_INTEGER, SQL_VARCHAR,    SQL_WVARCHAR,        SQL_DOUBLE,
                                     SQL_DECIMAL, SQL_TYPE_DATE,  SQL_TYPE_TIMESTAMP, SQL_BIGINT,
                                     SQL_BIT,     SQL_SMALLINT,   SQL_CHAR,           SQL_TYPE_TIME,
                                     SQL_UNKNOWN_TYPE};
    const SQLSMALLINT IO_TYPES[] = {SQL_PARAM_INPUT, SQL_PARAM_INPUT, SQL_PARAM_INPUT, SQL_PARAM_OUTPUT,
                                    SQL_PARAM_INPUT_OUTPUT, 0};
    const SQLSMALLINT ORIENTATIONS[] = {SQL_FETCH_NEXT,     SQL_FETCH_PRIOR,    SQL_FETCH_FIRST,
                                        SQL_FETCH_LAST,     SQL_FETCH_ABSOLUTE, SQL_FETCH_RELATIVE,
                                        SQL_FETCH_BOOKMARK, 99};
    const SQLUSMALLINT FREE_OPTIONS[] = {SQL_CLOSE, SQL_UNBIND, SQL_RESET_PARAMS, 42};
    /// The statement attributes a sequence reads; it sets those of them an
    /// application may set to values the harness's buffers can take.
    const SQLINTEGER ATTRIBUTES[] = {SQL_ATTR_ROW_ARRAY_SIZE,    SQL_ATTR_PARAMSET_SIZE,    SQL_ATTR_ROW_BIND_TYPE,
                                     SQL_ATTR_PARAM_BIND_TYPE,   SQL_ATTR_ROWS_FETCHED_PTR, SQL_ATTR_ROW_STATUS_PTR,
                                     SQL_ATTR_PARAM_STATUS_PTR,  SQL_ATTR_PARAMS_PROCESSED_PTR,
                                     SQL_ATTR_MAX_ROWS,          SQL_ATTR_MAX_LENGTH,       SQL_ATTR_QUERY_TIMEOUT,
                                     SQL_ATTR_CURSOR_TYPE,       SQL_ATTR_CURSOR_SCROLLABLE, SQL_ATTR_CONCURRENCY,
                                     SQL_ATTR_USE_BOOKMARKS,     SQL_ATTR_RETRIEVE_DATA,    SQL_ATTR_NOSCAN,
                                     SQL_ATTR_ROW_NUMBER,        SQL_ATTR_METADATA_ID,      SQL_ATTR_KEYSET_SIZE,
                                     SQL_ATTR_SIMULATE_CURSOR,   SQL_ATTR_ENABLE_AUTO_IPD,  SQL_ATTR_APP_ROW_DESC,
                                     SQL_ATTR_IMP_ROW_DESC,      SQL_ATTR_CURSOR_SENSITIVITY, 4321};

    enum Call
    {
        PREPARE,
        EXECUTE,
        EXEC_DIRECT,
        FETCH,
        FETCH_SCROLL,
        FREE_STMT,
        CLOSE_CURSOR,
        CANCEL,
        GET_DATA,
        BIND_COL,
        BIND_PARAMETER,
        NUM_RESULT_COLS,
        DESCRIBE_COL,
        ROW_COUNT,
        MORE_RESULTS,
        SET_ATTRIBUTE,
        GET_ATTRIBUTE,
        NUM_PARAMS,
        DESCRIBE_PARAM,
        PARAM_DATA,
        PUT_DATA,
        DIAGNOSTICS,
        FREE_HANDLE,
        CALL_COUNT
    };

    class Sequence
    {
    public:
        Sequence(Reader& io_input) : m_input(io_input), m_buffers(Quarn::Support::MakeAutoPtr<Buffers>()) { Allocate(); }

        ~Sequence() { CI::SQLFreeHandle(SQL_HANDLE_STMT, m_statement); }

        void Run()
        {
            for (int calls = 0; (calls < MAX_CALLS) && !m_input.AtEnd(); ++calls)
            {
                One(static_cast<Call>(m_input.Byte() % CALL_COUNT));
            }
        }

    private:
        void Allocate()
        {
            if (SQL_SUCCESS != CI::SQLAllocHandle(SQL_HANDLE_STMT, Connection(), &m_statement))
            {
                std::abort();
            }
        }

        /// A statement of the list; a SQL text takes a tail from the input
        /// (a scripted text does not: its words steer the test store, and one
        /// of them waits for a cancel no single thread can send).
        std::u16string Text()
        {
            std::string text = Statements()[m_input.Byte() % Statements().size()];
            const std::size_t tail = m_input.Byte() % (MAX_TAIL + 1);
            char bytes[MAX_TAIL];
            const std::size_t taken = m_input.Bytes(bytes, tail);
            if (!FuzzEngine::IsScripted(quarn_wstring(text.c_str())))
            {
                text.append(bytes, taken);
            }
            return WideText(text);
        }

        SQLUSMALLINT Column() { return static_cast<SQLUSMALLINT>(m_input.Byte() % BOUND_COLUMNS); }
        SQLUSMALLINT Parameter() { return static_cast<SQLUSMALLINT>(m_input.Byte() % BOUND_PARAMETERS); }
        SQLLEN Length() { return static_cast<SQLLEN>(m_input.Byte() % (SLOT_BYTES + 1)); }

        /// The value of each row of a parameter's buffer, from the input, and
        /// its indicator: a length, a terminated text, NULL, data at execution.
        SQLLEN* FillParameter(Buffer& io_buffer)
        {
            io_buffer = Buffer();
            for (std::size_t row = 0; row < MAX_ROWS; ++row)
            {
                // The last bytes of each slot stay 0: a terminated text ends in its slot.
                m_input.Bytes(&io_buffer.m_bytes[row * SLOT_BYTES], m_input.Byte() % (SLOT_BYTES - 3));
            }
            const std::uint8_t choice = m_input.Byte();
            SQLLEN indicator = 0;
            switch (choice % 7)
            {
                case 0:
                    return nullptr;
                case 1:
                    indicator = SQL_NTS;
                    break;
                case 2:
                    indicator = SQL_NULL_DATA;
                    break;
                case 3:
                    indicator = SQL_DATA_AT_EXEC;
                    break;
                case 4:
                    indicator = SQL_LEN_DATA_AT_EXEC(choice / 7);
                    break;
                case 5:
                    indicator = SQL_DEFAULT_PARAM;
                    break;
                default:
                    indicator = static_cast<SQLLEN>((choice / 7) % SLOT_BYTES);
                    break;
            }
            io_buffer.m_indicators.fill(indicator);
            return io_buffer.m_indicators.data();
        }

        SQLPOINTER AttributeValue(SQLINTEGER in_attribute)
        {
            const std::uint8_t value = m_input.Byte();
            const auto number = [](SQLULEN in_number) { return reinterpret_cast<SQLPOINTER>(in_number); };
            switch (in_attribute)
            {
                case SQL_ATTR_ROW_ARRAY_SIZE:
                case SQL_ATTR_PARAMSET_SIZE:
                    return number(value % (MAX_ROWS + 1));
                case SQL_ATTR_ROW_BIND_TYPE:
                case SQL_ATTR_PARAM_BIND_TYPE:
                    return number((0 == value % 2) ? SQL_BIND_BY_COLUMN : SLOT_BYTES);
                case SQL_ATTR_ROWS_FETCHED_PTR:
                    return (0 == value % 2) ? nullptr : &m_buffers->m_rowsFetched;
                case SQL_ATTR_ROW_STATUS_PTR:
                    return (0 == value % 2) ? nullptr : m_buffers->m_rowStatus.data();
                case SQL_ATTR_PARAM_STATUS_PTR:
                    return (0 == value % 2) ? nullptr : m_buffers->m_parameterStatus.data();
                case SQL_ATTR_PARAMS_PROCESSED_PTR:
                    return (0 == value % 2) ? nullptr : &m_buffers->m_parametersProcessed;
                case SQL_ATTR_QUERY_TIMEOUT:
                    // A time-out short enough to fire would make a run depend on the clock.
                    return number((0 == value % 2) ? 0 : 30);
                case SQL_ATTR_APP_ROW_DESC:
                    // Only the implicit descriptor: any other value is a handle the application owns.
                    return nullptr;
                default:
                    return number(value % 8);
            }
        }

        void One(Call in_call)
        {
            const SQLHSTMT statement = m_statement;
            switch (in_call)
            {
                case PREPARE:
                {
                    std::u16string text = Text();
                    // A failed preparation keeps the statement prepared before it.
                    if (SQL_SUCCEEDED(CS::SQLPrepareW(statement, reinterpret_cast<SQLWCHAR*>(text.data()),
                                                      static_cast<SQLINTEGER>(text.size()))))
                    {
                        QuarnFuzz::NoteParsed();
                    }
                    break;
                }
                case EXECUTE:
                    CS::SQLExecute(statement);
                    break;
                case EXEC_DIRECT:
                {
                    std::u16string text = Text();
                    // A failed direct execution keeps the statement prepared
                    // before it; one that runs is what SQLExecute runs again,
                    // and both orders are worth reaching.
                    CS::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()),
                                       static_cast<SQLINTEGER>(text.size()));
                    break;
                }
                case FETCH:
                    CS::SQLFetch(statement);
                    break;
                case FETCH_SCROLL:
                {
                    const SQLSMALLINT orientation = m_input.Choose(ORIENTATIONS);
                    CS::SQLFetchScroll(statement, orientation, static_cast<std::int8_t>(m_input.Byte()));
                    break;
                }
                case FREE_STMT:
                    CI::SQLFreeStmt(statement, m_input.Choose(FREE_OPTIONS));
                    break;
                case CLOSE_CURSOR:
                    CS::SQLCloseCursor(statement);
                    break;
                case CANCEL:
                    CS::SQLCancel(statement);
                    break;
                case GET_DATA:
                {
                    const SQLUSMALLINT column = Column();
                    const SQLSMALLINT type = m_input.Choose(C_TYPES);
                    const SQLLEN length = Length();
                    SQLLEN indicator = 0;
                    Buffer& scratch = m_buffers->m_scratch;
                    CS::SQLGetData(statement, column, type, scratch.m_bytes.data(), length,
                                   (0 == m_input.Byte() % 4) ? nullptr : &indicator);
                    break;
                }
                case BIND_COL:
                {
                    const SQLUSMALLINT column = Column();
                    const SQLSMALLINT type = m_input.Choose(C_TYPES);
                    const SQLLEN length = Length();
                    const std::uint8_t shape = m_input.Byte();
                    Buffer& buffer = m_buffers->m_columns[column];
                    CD::SQLBindCol(statement, column, type, (0 == shape % 5) ? nullptr : buffer.m_bytes.data(), length,
                                   (0 == shape % 3) ? nullptr : buffer.m_indicators.data());
                    break;
                }
                case BIND_PARAMETER:
                {
                    const SQLUSMALLINT parameter = Parameter();
                    const SQLSMALLINT ioType = m_input.Choose(IO_TYPES);
                    const SQLSMALLINT cType = m_input.Choose(C_TYPES);
                    const SQLSMALLINT sqlType = m_input.Choose(SQL_TYPES);
                    const SQLULEN size = m_input.Byte();
                    const SQLSMALLINT digits = static_cast<SQLSMALLINT>(m_input.Byte() % 8);
                    const SQLLEN length = Length();
                    Buffer& buffer = m_buffers->m_parameters[parameter];
                    SQLLEN* indicator = FillParameter(buffer);
                    CD::SQLBindParameter(statement, parameter, ioType, cType, sqlType, size, digits,
                                         buffer.m_bytes.data(), length, indicator);
                    break;
                }
                case NUM_RESULT_COLS:
                {
                    SQLSMALLINT columns = 0;
                    CS::SQLNumResultCols(statement, &columns);
                    break;
                }
                case DESCRIBE_COL:
                {
                    const SQLUSMALLINT column = Column();
                    DescribeColumn(statement, column, static_cast<SQLSMALLINT>(m_input.Byte() % 33));
                    break;
                }
                case ROW_COUNT:
                {
                    SQLLEN rows = 0;
                    CS::SQLRowCount(statement, &rows);
                    break;
                }
                case MORE_RESULTS:
                    CS::SQLMoreResults(statement);
                    break;
                case SET_ATTRIBUTE:
                {
                    const SQLINTEGER attribute = m_input.Choose(ATTRIBUTES);
                    CS::SQLSetStmtAttrW(statement, attribute, AttributeValue(attribute), 0);
                    break;
                }
                case GET_ATTRIBUTE:
                {
                    const SQLINTEGER attribute = m_input.Choose(ATTRIBUTES);
                    SQLINTEGER length = 0;
                    Buffer& scratch = m_buffers->m_scratch;
                    CS::SQLGetStmtAttrW(statement, attribute, scratch.m_bytes.data(), static_cast<SQLINTEGER>(SLOT_BYTES),
                                        &length);
                    break;
                }
                case NUM_PARAMS:
                {
                    SQLSMALLINT parameters = 0;
                    CS::SQLNumParams(statement, &parameters);
                    break;
                }
                case DESCRIBE_PARAM:
                {
                    SQLSMALLINT type = 0;
                    SQLULEN size = 0;
                    SQLSMALLINT digits = 0;
                    SQLSMALLINT nullable = 0;
                    CR::SQLDescribeParam(statement, Parameter(), &type, &size, &digits, &nullable);
                    break;
                }
                case PARAM_DATA:
                {
                    SQLPOINTER token = nullptr;
                    CD::SQLParamData(statement, &token);
                    break;
                }
                case PUT_DATA:
                {
                    Buffer& scratch = m_buffers->m_scratch;
                    scratch = Buffer();
                    const std::size_t taken = m_input.Bytes(scratch.m_bytes.data(), m_input.Byte() % (SLOT_BYTES - 3));
                    const std::uint8_t choice = m_input.Byte();
                    const SQLLEN length = (0 == choice % 4)   ? SQL_NTS
                                          : (1 == choice % 4) ? SQL_NULL_DATA
                                                              : static_cast<SQLLEN>(taken);
                    CD::SQLPutData(statement, scratch.m_bytes.data(), length);
                    break;
                }
                case DIAGNOSTICS:
                    ReadDiagnostics(SQL_HANDLE_STMT, statement);
                    break;
                case FREE_HANDLE:
                    CI::SQLFreeHandle(SQL_HANDLE_STMT, statement);
                    Allocate();
                    break;
                case CALL_COUNT:
                    break;
            }
        }

        Reader& m_input;
        /// Every buffer the driver was given; released after the statement.
        Quarn::Support::AutoPtr<Buffers> m_buffers;
        SQLHSTMT m_statement = SQL_NULL_HANDLE;
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    // The test store's counters and records start afresh for each input.
    QuarnOdbcTest::StoreConfig() = QuarnOdbcTest::DataStoreConfig();
    Reader input(in_data, in_size);
    Sequence sequence(input);
    sequence.Run();
    return 0;
}
