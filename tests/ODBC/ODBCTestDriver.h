// The smallest data source the ODBC layer can start on: a driver that makes
// environments, environments that make connections, and an event handler
// that records what it is told.  The in-process tests register it as the
// driver factory; the test driver library registers it when it loads.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <sstream>
#include <string>

#include <sqlext.h>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIConnection.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIDataEngine.h"
#include "DSI/Core/DSIDriver.h"
#include "DSI/Core/DSIEnvironment.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/Client/DSIStagedBlockFiller.h"
#include "DSI/Core/DSIStatement.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IParameterDescriptions.h"
#include "DSI/Core/IParameterSet.h"
#include "DSI/Core/IParameterSource.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "Support/Exceptions/SQLState.h"
#include "DSI/Startup/SharedSingletonManager.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnOdbcTest
{
    using namespace Quarn::DSI;

    // The event codes the data source hears.
    constexpr quarn_int32 EVENT_START_ENV = 2;
    constexpr quarn_int32 EVENT_START_CONNECTION = 3;
    constexpr quarn_int32 EVENT_START_STATEMENT = 4;
    constexpr quarn_int32 EVENT_END = 5;

    typedef void (*EventRecorder)(quarn_int32, quarn_signed_native);

    void RecordEvent(quarn_int32 in_event, quarn_signed_native in_argument);

    /// Whether a driver started now gets an event handler, and what it does.
    struct EventLog
    {
        std::mutex m_lock;
        std::vector<std::pair<quarn_int32, quarn_signed_native>> m_events;
        bool m_enabled = false;
        EventRecorder m_recorder = &RecordEvent;
    };

    inline EventLog& Events()
    {
        static EventLog log;
        return log;
    }

    inline void RecordEvent(quarn_int32 in_event, quarn_signed_native in_argument)
    {
        std::lock_guard<std::mutex> lock(Events().m_lock);
        Events().m_events.emplace_back(in_event, in_argument);
    }

    inline void SetEventRecorder(EventRecorder in_recorder)
    {
        Events().m_recorder = in_recorder;
    }

    inline void DispatchEvent(quarn_int32 in_event, quarn_signed_native in_argument)
    {
        Events().m_recorder(in_event, in_argument);
    }

    /// A column of a typed result: its SQL type code and description, and
    /// the bytes of its value in each row as the data store holds them
    /// (std::nullopt for NULL): the value structure of a fixed-size type,
    /// the encoded text of a character type.
    struct TypedColumn
    {
        SQLSMALLINT m_sqlType = SQL_INTEGER;
        bool m_unsigned = false;
        /// 0 keeps the type's standard length (or leading precision).
        quarn_uint32 m_length = 0;
        /// -1 keeps the type's standard precision and scale.
        quarn_int16 m_precision = -1;
        quarn_int16 m_scale = -1;
        std::vector<std::optional<std::string>> m_values;
        /// The rows (1-based) whose value cannot be read: RetrieveData
        /// throws 22007 with native code 42 for them.
        std::vector<quarn_uint32> m_unreadable;
    };

    /// The result of the statement word "TYPED"; "TYPED NOBLOCKS" refuses
    /// block fetching.  Blocks hold at most m_blockRows rows and end once
    /// their character and binary values hold m_blockBytes bytes.
    struct TypedResult
    {
        std::vector<TypedColumn> m_columns;
        quarn_uint32 m_blockRows = DSIStagedBlockFiller::DEFAULT_BLOCK_ROWS;
        quarn_size_t m_blockBytes = DSIStagedBlockFiller::DEFAULT_BYTE_BUDGET;
        /// The blocks the results delivered and the rows in them.
        quarn_uint64 m_blocksFetched = 0;
    };

    /// How the test data store behaves; the in-process tests change it, the
    /// driver library keeps the defaults.
    struct DataStoreConfig
    {
        /// The one password Connect accepts.
        quarn_wstring m_password = quarn_wstring(u"secret");
        /// Transactions are supported once connected.
        bool m_transactions = false;
        /// 0: no dialog can be shown; 1: the dialog fills what is asked; 2: the user cancels.
        int m_dialog = 0;
        /// What the dialog answers for the user name.
        quarn_wstring m_dialogUser = quarn_wstring(u"dlg");
        /// Dialogs shown so far.
        int m_dialogsShown = 0;
        int m_connects = 0;
        /// Commits so far, and whether the next one fails.
        int m_commits = 0;
        bool m_failNextCommit = false;
        /// Statements the data engine prepared and executions it ran.
        int m_prepares = 0;
        int m_executions = 0;
        /// Cancels the executors heard.
        int m_cancels = 0;
        /// The parameter count every prepared statement demands.
        quarn_uint16 m_parameters = 0;
        /// What "TYPED" returns.
        TypedResult m_typed;
        /// What "MADE" returns, a new result of the test's own per execution;
        /// "MADE NOBLOCKS" asks for one that refuses block fetching.
        std::function<IResult*(bool in_refuseBlocks)> m_made;
        /// "ECHO": the 32-bit input values of each set the executor read (-1 for NULL); it writes
        /// 100 * set number + parameter number into every output parameter.
        std::vector<std::vector<quarn_int32>> m_inputsSeen;
        /// "ECHO": whether each input source of the first set said its description changed.
        std::vector<bool> m_changedSeen;
        /// The pieces pushed to executors, as {parameter, bytes}; a null piece as "<null>".
        std::vector<std::pair<quarn_uint16, std::string>> m_pushed;
        /// Connections offer automatic parameter description (DSI_CONN_AUTO_IPD); the
        /// connection-string key AutoIpd=1 turns it on for one connection.
        bool m_autoIpd = false;
        /// The executors' parameter-update calls, and what "LOOKUP" read in the last one:
        /// the SQL type of parameters 1 to n + 1 (-1 for no source), then 1 when asking for
        /// parameter 1 again gave the same source, then 1 when parameter 0 was refused.
        int m_parameterUpdates = 0;
        std::vector<int> m_lookedUp;
        /// The texts prepared with their UTF-8 form as well: {that UTF-8, the
        /// wide text in UTF-8}; statements of other threads add to it under
        /// Utf8PreparesLock().
        std::vector<std::pair<std::string, std::string>> m_utf8Prepares;
    };

    inline std::mutex& Utf8PreparesLock()
    {
        static std::mutex lock;
        return lock;
    }

    inline DataStoreConfig& StoreConfig()
    {
        static DataStoreConfig config;
        return config;
    }

    /// Where an execution of "BLOCK" waits until the executor hears a cancel.
    struct ExecutionGate
    {
        std::mutex m_lock;
        std::condition_variable m_changed;
        bool m_blocked = false;
        bool m_released = false;
    };

    inline ExecutionGate& Gate()
    {
        static ExecutionGate gate;
        return gate;
    }

    /// Waits until an execution of "BLOCK" blocks; false after ten seconds.
    inline bool WaitForBlockedExecution()
    {
        std::unique_lock<std::mutex> lock(Gate().m_lock);
        return Gate().m_changed.wait_for(lock, std::chrono::seconds(10), [] { return Gate().m_blocked; });
    }

    /// Lets a blocked execution end (it then reports a cancel).
    inline void ReleaseBlockedExecution()
    {
        std::lock_guard<std::mutex> lock(Gate().m_lock);
        Gate().m_released = true;
        Gate().m_changed.notify_all();
    }

    /// A data store that needs a host and credentials (Host: label "Server",
    /// any value; UID and PWD: any value) and offers an optional Port; it
    /// connects only with the configured password.
    /// The longest query timeout the test data store accepts; a longer one
    /// is replaced by it.
    constexpr quarn_unsigned_native TEST_MAX_QUERY_TIMEOUT = 30;

    /// A result set of rows (id INTEGER NOT NULL, name VARCHAR(20)): row n
    /// holds n and "row n".  Or a typed result, whose columns and values
    /// are given; it delivers blocks unless told to refuse them.
    class TestResultSet : public DSISimpleResultSet
    {
    public:
        explicit TestResultSet(quarn_uint32 in_rows) : m_columns(true), m_rows(in_rows)
        {
            AddColumn(u"id", SQL_INTEGER, 0, 0);
            AddColumn(u"name", SQL_VARCHAR, 20, 1);
        }

        TestResultSet(TypedResult& io_typed, bool in_refuseBlocks)
            : m_columns(true), m_rows(0), m_typed(&io_typed), m_refuseBlocks(in_refuseBlocks)
        {
            quarn_uint16 number = 0;
            for (const TypedColumn& column : io_typed.m_columns)
            {
                const std::string name = "c" + std::to_string(++number);
                AddColumn(Quarn::Support::quarn_wstring(name.c_str()).GetAsPlatformWString().c_str(),
                          column.m_sqlType, column.m_length, 1, column.m_unsigned, column.m_precision,
                          column.m_scale);
                m_rows = std::max<quarn_uint32>(m_rows, static_cast<quarn_uint32>(column.m_values.size()));
            }
            m_filler = Quarn::Support::MakeAutoPtr<DSIStagedBlockFiller>(this, io_typed.m_blockRows, io_typed.m_blockBytes);
        }

        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override
        {
            return (nullptr != m_typed) && !m_refuseBlocks;
        }

        IColumns* GetSelectColumns() override { return &m_columns; }
        bool HasRowCount() override { return true; }
        bool TryGetRowCount(quarn_uint64& out_rowCount) override
        {
            out_rowCount = m_rows;
            return true;
        }

        using DSISimpleResultSet::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Quarn::Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override
        {
            if (nullptr != m_typed)
            {
                return RetrieveTyped(in_column, io_data, in_offset, in_maxSize);
            }
            io_data->SetNull(false);
            if (0 == in_column)
            {
                *static_cast<quarn_int32*>(io_data->GetBuffer()) = static_cast<quarn_int32>(m_position);
                return false;
            }
            const quarn_wstring name = quarn_wstring(u"row ") + quarn_wstring(std::to_string(m_position).c_str());
            return DSITypeUtilities::OutputVarCharStringData(&name, io_data, in_offset,
                                                             static_cast<quarn_signed_native>(in_maxSize));
        }

    protected:
        void DoCloseCursor() override {}
        bool MoveToNextRow() override
        {
            // Once past the end, the position stays there.
            if (m_position > m_rows)
            {
                return false;
            }
            return ++m_position <= m_rows;
        }

        quarn_unsigned_native DoBulkFetch(quarn_unsigned_native in_rowsetSize, IBulkBindings* in_bindings) override
        {
            if ((nullptr == m_typed) || m_refuseBlocks)
            {
                return DSISimpleResultSet::DoBulkFetch(in_rowsetSize, in_bindings);
            }
            const quarn_unsigned_native fetched =
                m_filler->Fill(in_rowsetSize, in_bindings, [this] { return MoveToNextRow(); });
            if (0 != fetched)
            {
                ++m_typed->m_blocksFetched;
            }
            return fetched;
        }

    private:
        bool RetrieveTyped(quarn_uint16 in_column, Quarn::Support::SqlData* io_data, quarn_signed_native in_offset,
                           quarn_unsigned_native in_maxSize)
        {
            const TypedColumn& column = m_typed->m_columns.at(in_column);
            if (column.m_unreadable.end() != std::find(column.m_unreadable.begin(), column.m_unreadable.end(), m_position))
            {
                throw Quarn::Support::ErrorException(Quarn::Support::PreformattedMessageTag(),
                                                     Quarn::Support::DIAG_INVALID_DATETIME_FORMAT, 42,
                                                     quarn_wstring(u"The stored value cannot be read."));
            }
            const std::vector<std::optional<std::string>>& values = column.m_values;
            if ((m_position < 1) || (m_position > values.size()) || !values[m_position - 1])
            {
                io_data->SetNull(true);
                return false;
            }
            const std::string& value = *values[m_position - 1];
            io_data->SetNull(false);
            if (!io_data->GetMetadata()->IsCharacterOrBinaryType())
            {
                std::memcpy(io_data->GetBuffer(), value.data(), std::min<size_t>(value.size(), io_data->GetLength()));
                return false;
            }
            const quarn_signed_native maxSize = (static_cast<quarn_unsigned_native>(-1) == in_maxSize)
                                                    ? RETRIEVE_ALL_DATA
                                                    : static_cast<quarn_signed_native>(in_maxSize);
            return DSITypeUtilities::OutputVarBinaryData(value.data(), value.size(), io_data, in_offset, maxSize);
        }

        void AddColumn(const char16_t* in_name, quarn_int16 in_sqlType, quarn_uint32 in_length,
                       quarn_int32 in_nullable, bool in_unsigned = false, quarn_int16 in_precision = -1,
                       quarn_int16 in_scale = -1)
        {
            Quarn::Support::SqlTypeMetadataFactory* factory =
                Quarn::Support::SingletonWrapperT<Quarn::Support::SqlTypeMetadataFactory>::GetInstance();
            Quarn::Support::AutoPtr<Quarn::Support::SqlTypeMetadata> metadata(
                factory->CreateNewSqlTypeMetadata(in_sqlType, in_unsigned));
            if (0 != in_length)
            {
                metadata->SetLengthOrIntervalPrecision(in_length);
            }
            if (in_precision >= 0)
            {
                metadata->SetPrecision(in_precision);
            }
            if (in_scale >= 0)
            {
                metadata->SetScale(in_scale);
            }
            Quarn::Support::AutoPtr<DSIColumnMetadata> column(new DSIColumnMetadata(DSIBinaryCollation::GetInstance()));
            column->m_name = quarn_wstring(in_name);
            column->m_label = quarn_wstring(in_name);
            column->m_tableName = quarn_wstring(u"items");
            column->m_schemaName = quarn_wstring(u"shop");
            column->m_unnamed = false;
            column->m_nullable = in_nullable;
            column->m_columnLength = in_length;
            m_columns.AddColumn(Quarn::Support::AutoPtr<DSIColumn>(
                new DSIResultSetColumn(std::move(metadata), std::move(column))));
        }

        DSIResultSetColumns m_columns;
        quarn_uint32 m_rows;
        quarn_uint32 m_position = 0;
        TypedResult* m_typed = nullptr;
        bool m_refuseBlocks = true;
        Quarn::Support::AutoPtr<DSIStagedBlockFiller> m_filler;
    };

    /// A statement text is a list of the results it produces, in order:
    /// "ROWS:n" a result set of n rows, "COUNT:n" a row count ("COUNT:?"
    /// unknown), "SETS:s,s,..." the status of each parameter set (0 success,
    /// 1 with info, 4 error, with a record for each error; "SETSTATE:xxxxx"
    /// gives those records that SQLSTATE, 23000 else).  "BADSQL" fails
    /// the preparation, "EXECFAIL" the execution.
    /// Parameter descriptions: "DESCRIBE:d,d,..." demands one parameter per
    /// item and, asked to describe them, registers each as SQL type d, not
    /// nullable ("d/n" with length n; "-" leaves the parameter out);
    /// "REGISTER:k" also registers parameter k.  "LOOKUP" reads the
    /// application's descriptions when the executor hears they changed.
    /// "LATEREGISTER" and "LATELOOKUP" use the descriptor's interfaces again
    /// during the execution, outside their calls.
    class TestQueryExecutor : public IQueryExecutor
    {
    public:
        explicit TestQueryExecutor(const quarn_wstring& in_text)
        {
            std::string text;
            in_text.GetAsAnsiString(text);
            std::istringstream words(text);
            for (std::string word; words >> word;)
            {
                m_words.push_back(word);
            }
            ++StoreConfig().m_prepares;
            for (const std::string& word : m_words)
            {
                if ("BADSQL" == word)
                {
                    throw Quarn::Support::ErrorException(Quarn::Support::PreformattedMessageTag(),
                                                         Quarn::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, 7,
                                                         quarn_wstring(u"The statement is not valid."));
                }
            }
            Build();
        }

        void CancelExecute() override
        {
            ++StoreConfig().m_cancels;
            ClearPushed();
            std::lock_guard<std::mutex> lock(Gate().m_lock);
            Gate().m_released = true;
            Gate().m_changed.notify_all();
        }
        void ClearCancel() override {}
        void PopulateParameters(IParameterDescriptions* io_parameters) override
        {
            m_descriptions = io_parameters;
            for (const std::string& word : m_words)
            {
                if (0 == word.rfind("REGISTER:", 0))
                {
                    io_parameters->RegisterParameter(static_cast<quarn_uint16>(std::stoi(word.substr(9))));
                }
            }
            quarn_uint16 parameter = 0;
            for (const std::string& item : Descriptions())
            {
                ++parameter;
                if ("-" == item)
                {
                    continue;
                }
                IParameterSource* source = io_parameters->RegisterParameter(parameter);
                source->SetSQLType(static_cast<quarn_int16>(std::stoi(item)));
                const size_t slash = item.find('/');
                if (std::string::npos != slash)
                {
                    source->SetLength(static_cast<quarn_uint32>(std::stoul(item.substr(slash + 1))));
                }
                source->SetNullable(0);
                source->SetParameterType(DSI_PARAM_INPUT);
            }
        }

        void UpdateParameters(IParameterLookup* in_parameters) override
        {
            m_lookup = in_parameters;
            ++StoreConfig().m_parameterUpdates;
            if (!Has("LOOKUP"))
            {
                return;
            }
            std::vector<int>& seen = StoreConfig().m_lookedUp;
            seen.clear();
            const quarn_uint16 count = GetNumParams();
            for (quarn_uint16 parameter = 1; parameter <= count + 1; ++parameter)
            {
                IParameterSource* source = in_parameters->GetParameter(parameter);
                seen.push_back((nullptr == source) ? -1 : source->GetSQLType());
            }
            if (0 != count)
            {
                seen.push_back((in_parameters->GetParameter(1) == in_parameters->GetParameter(1)) ? 1 : 0);
            }
            try
            {
                in_parameters->GetParameter(0);
                seen.push_back(0);
            }
            catch (const CallbackException& e)
            {
                seen.push_back(quarn_wstring(u"InvalidParamUpdateIndex") == e.GetLocalizableDiagnostic().GetMessageKey()
                                   ? 1
                                   : 0);
            }
        }
        void PushParamData(quarn_uint16 in_parameter, const void* in_chunk, quarn_unsigned_native in_length) override
        {
            StoreConfig().m_pushed.emplace_back(
                in_parameter, (nullptr == in_chunk) ? std::string("<null>")
                                                    : std::string(static_cast<const char*>(in_chunk), in_length));
            std::lock_guard<std::mutex> lock(m_pushedLock);
            m_pushedHere += StoreConfig().m_pushed.back().second;
        }
        void FinalizePushedParamData() override {}

        void Execute(Quarn::Support::IWarningListener* in_listener, IParameterSetIter* in_inputs,
                     IParameterSetIter* in_outputs, IParameterSetStatusSet* in_statuses) override
        {
            ++StoreConfig().m_executions;
            Build();
            if (Has("LATEREGISTER") && (nullptr != m_descriptions))
            {
                m_descriptions->RegisterParameter(1);
            }
            if (Has("LATELOOKUP") && (nullptr != m_lookup))
            {
                m_lookup->GetParameter(1);
            }
            if (m_words.end() == std::find(m_words.begin(), m_words.end(), "BLOCK"))
            {
                // A cancel heard while no execution blocked (one waiting for
                // data, say) must not let a later "BLOCK" through.
                std::lock_guard<std::mutex> lock(Gate().m_lock);
                Gate().m_released = false;
            }
            std::vector<int> statuses;
            Quarn::Support::SQLState setState;
            for (const std::string& word : m_words)
            {
                if (0 == word.rfind("SETSTATE:", 0))
                {
                    setState = Quarn::Support::SQLState(word.substr(9).c_str());
                }
                if ("WARN" == word)
                {
                    Quarn::Support::PostedDiagnostic record;
                    record.m_isError = false;
                    record.m_diagState = Quarn::Support::DIAG_GENERAL_WARNING;
                    record.m_messageKey = quarn_wstring(u"The execution noted something.");
                    record.m_isPreformatted = true;
                    in_listener->Post(record);
                }
                if ("BLOCK" == word)
                {
                    std::unique_lock<std::mutex> lock(Gate().m_lock);
                    Gate().m_blocked = true;
                    Gate().m_changed.notify_all();
                    Gate().m_changed.wait(lock, [] { return Gate().m_released; });
                    Gate().m_released = false;
                    Gate().m_blocked = false;
                    throw OperationCanceledException(1, quarn_wstring(u"OperationCanceled"));
                }
                if ("EXECFAIL" == word)
                {
                    throw Quarn::Support::ErrorException(Quarn::Support::PreformattedMessageTag(),
                                                         Quarn::Support::DIAG_GENERAL_ERROR, 8,
                                                         quarn_wstring(u"The execution failed."));
                }
                if ((0 == word.rfind("EXPECTPUSH:", 0)) && (word.substr(11) != PushedHere()))
                {
                    ClearPushed();
                    throw Quarn::Support::ErrorException(Quarn::Support::PreformattedMessageTag(),
                                                         Quarn::Support::DIAG_GENERAL_ERROR, 9,
                                                         quarn_wstring(u"The pushed data differ."));
                }
                if (0 == word.rfind("SETS:", 0))
                {
                    std::istringstream list(word.substr(5));
                    for (std::string item; std::getline(list, item, ',');)
                    {
                        statuses.push_back(std::stoi(item));
                    }
                }
            }
            if (m_words.end() != std::find(m_words.begin(), m_words.end(), "ECHO"))
            {
                Echo(in_inputs, in_outputs);
            }
            const quarn_uint32 sets = in_inputs->GetParameterSetCount();
            for (quarn_uint32 set = 1; set <= in_statuses->GetStatusSetCount(); ++set)
            {
                const int status = (set <= statuses.size()) ? statuses[set - 1] : 0;
                in_statuses->SetStatus(set, static_cast<DSIParamSetStatus>(status));
                if (DSI_PARAM_SET_ERROR == status)
                {
                    Quarn::Support::PostedDiagnostic record;
                    record.m_isError = true;
                    record.m_diagState = Quarn::Support::DIAG_INTEGRITY_CONSTRAINT_VIOLATION;
                    record.m_sqlState = setState;
                    record.m_messageKey = quarn_wstring(u"The parameter set was refused.");
                    record.m_isPreformatted = true;
                    record.m_rowNumber = static_cast<quarn_signed_native>(set);
                    in_listener->Post(record);
                }
            }
            (void)sets;
            ClearPushed();
        }

        using IQueryExecutor::GetResults;
        IResults* GetResults() override { return &m_results; }
        /// "PARAMS:n" demands n parameters whatever the configuration says.
        quarn_uint16 GetNumParams() override
        {
            for (const std::string& word : m_words)
            {
                if (0 == word.rfind("PARAMS:", 0))
                {
                    return static_cast<quarn_uint16>(std::stoi(word.substr(7)));
                }
            }
            if (Has("DESCRIBE:", true))
            {
                return static_cast<quarn_uint16>(Descriptions().size());
            }
            return StoreConfig().m_parameters;
        }
        /// "STREAMING": an executor that would ask for pushed values while it runs.
        DSIExecutionMode GetExecutionMode() override
        {
            return (m_words.end() != std::find(m_words.begin(), m_words.end(), "STREAMING")) ? DSI_EXECUTION_STREAMING
                                                                                             : DSI_EXECUTION_CLASSIC;
        }
        bool GetNextPushedParamRequested(quarn_uint16&, quarn_unsigned_native&) override { return false; }

    private:
        /// A word of the text, or (in_prefix) a word that starts with it.
        bool Has(const char* in_word, bool in_prefix = false) const
        {
            return m_words.end() != std::find_if(m_words.begin(), m_words.end(), [&](const std::string& word) {
                       return in_prefix ? (0 == word.rfind(in_word, 0)) : (word == in_word);
                   });
        }

        /// The items of "DESCRIBE:".
        std::vector<std::string> Descriptions() const
        {
            std::vector<std::string> items;
            for (const std::string& word : m_words)
            {
                if (0 == word.rfind("DESCRIBE:", 0))
                {
                    std::istringstream list(word.substr(9));
                    for (std::string item; std::getline(list, item, ',');)
                    {
                        items.push_back(item);
                    }
                }
            }
            return items;
        }

        static void Echo(IParameterSetIter* in_inputs, IParameterSetIter* in_outputs)
        {
            StoreConfig().m_inputsSeen.clear();
            StoreConfig().m_changedSeen.clear();
            std::vector<IParameterSource*> sources;
            while (in_inputs->Next())
            {
                std::vector<quarn_int32> row;
                in_inputs->GetCurrentParameterSet()->GetParameters(sources);
                for (IParameterSource* source : sources)
                {
                    if (StoreConfig().m_inputsSeen.empty())
                    {
                        StoreConfig().m_changedSeen.push_back(source->IsMetadataChanged());
                    }
                    quarn_int32 value = -1;
                    if (source->IsPushedValue())
                    {
                        // Its value came as pushed pieces.
                        value = -2;
                    }
                    else if (!source->IsNull())
                    {
                        quarn_uint32 length = 0;
                        std::memcpy(&value, source->GetInputData(length), sizeof(value));
                    }
                    row.push_back(value);
                }
                StoreConfig().m_inputsSeen.push_back(row);
            }
            // A set's outputs reach the application when the iterator moves past it.
            for (quarn_uint32 set = 1; in_outputs->Next(); ++set)
            {
                in_outputs->GetCurrentParameterSet()->GetParameters(sources);
                for (IParameterSource* source : sources)
                {
                    Quarn::Support::SqlData* value = source->GetSqlDataForOutput();
                    const quarn_int32 written = static_cast<quarn_int32>(100 * set + source->GetParameterNumber());
                    value->SetNull(false);
                    std::memcpy(value->GetBuffer(), &written, sizeof(written));
                }
            }
        }

        void Build()
        {
            m_results.Clear();
            for (const std::string& word : m_words)
            {
                if ("TYPED" == word)
                {
                    m_results.AddResult(
                        Quarn::Support::AutoPtr<IResult>(new TestResultSet(StoreConfig().m_typed, Has("NOBLOCKS"))));
                }
                else if (("MADE" == word) && StoreConfig().m_made)
                {
                    m_results.AddResult(Quarn::Support::AutoPtr<IResult>(StoreConfig().m_made(Has("NOBLOCKS"))));
                }
                else if (0 == word.rfind("ROWS:", 0))
                {
                    m_results.AddResult(Quarn::Support::AutoPtr<IResult>(
                        new TestResultSet(static_cast<quarn_uint32>(std::stoul(word.substr(5))))));
                }
                else if (0 == word.rfind("COUNT:", 0))
                {
                    const std::string count = word.substr(6);
                    m_results.AddResult(Quarn::Support::AutoPtr<IResult>(new DSISimpleRowCountResult(
                        ("?" == count) ? DSISimpleRowCountResult::UNKNOWN_ROW_COUNT
                                       : static_cast<quarn_unsigned_native>(std::stoull(count)))));
                }
            }
        }

        std::vector<std::string> m_words;
        /// The descriptor's interfaces as the last calls handed them over.
        IParameterDescriptions* m_descriptions = nullptr;
        IParameterLookup* m_lookup = nullptr;
        std::string PushedHere()
        {
            std::lock_guard<std::mutex> lock(m_pushedLock);
            return m_pushedHere;
        }
        void ClearPushed()
        {
            std::lock_guard<std::mutex> lock(m_pushedLock);
            m_pushedHere.clear();
        }

        /// The bytes pushed since the last execution.  A cancel from another
        /// thread clears them while the execution may read or clear them, so
        /// they are only touched under m_pushedLock.
        std::mutex m_pushedLock;
        std::string m_pushedHere;
        DSIResults m_results;
    };

    /// Prepares statement texts into test executors; catalog functions
    /// answer with their columns and no rows.
    class TestDataEngine : public DSIDataEngine
    {
    public:
        explicit TestDataEngine(IStatement* in_statement) : DSIDataEngine(in_statement) {}

        using DSIDataEngine::Prepare;
        Quarn::Support::AutoPtr<IQueryExecutor> Prepare(const quarn_wstring& in_sqlQuery) override
        {
            return Quarn::Support::AutoPtr<IQueryExecutor>(new TestQueryExecutor(in_sqlQuery));
        }

        Quarn::Support::AutoPtr<IQueryExecutor> PrepareWithUtf8(const quarn_wstring& in_sqlQuery,
                                                                const Quarn::Support::quarn_string& in_utf8Query,
                                                                quarn_int32 in_prepareArgument) override
        {
            std::lock_guard<std::mutex> lock(Utf8PreparesLock());
            StoreConfig().m_utf8Prepares.emplace_back(in_utf8Query,
                                                      in_sqlQuery.GetAsAnsiString(Quarn::Support::ENC_UTF8));
            return Prepare(in_sqlQuery, in_prepareArgument);
        }

        using DSIDataEngine::MakeNewMetadataTable;
        Quarn::Support::AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableId,
                                                                        const DSIMetadataRestrictions&,
                                                                        const quarn_wstring&, const quarn_wstring&,
                                                                        bool) override
        {
            return Quarn::Support::AutoPtr<DSIMetadataSource>();
        }
    };

    /// A statement with the data store's default properties and a limit on
    /// the query timeout.
    class TestDSIStatement : public DSIStatement
    {
    public:
        explicit TestDSIStatement(IConnection* in_connection) : DSIStatement(in_connection, true)
        {
            SetProperty(DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT,
                        Quarn::Support::AttributeData::MakeNewUIntNativeAttributeData(TEST_MAX_QUERY_TIMEOUT));
        }

        IDataEngine* CreateDataEngine() override { return new TestDataEngine(this); }
    };

    class TestDSIConnection : public DSIConnection
    {
    public:
        explicit TestDSIConnection(IEnvironment* in_environment) : DSIConnection(in_environment, true)
        {
            OfferAutoIpd(StoreConfig().m_autoIpd);
        }

        IStatement* CreateStatement() override { return new TestDSIStatement(this); }
        void Disconnect() override {}
        bool IsValidCatalog(const quarn_wstring&) override { return true; }
        void DoReset() override {}

        void UpdateConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                      DSIConnSettingResponseMap& out_response) override
        {
            Ask(in_settings, out_response, u"Host", u"Server", Quarn::Support::ConnectionSetting::SETTING_REQUIRED);
            Ask(in_settings, out_response, u"UID", u"", Quarn::Support::ConnectionSetting::SETTING_REQUIRED);
            Ask(in_settings, out_response, u"PWD", u"", Quarn::Support::ConnectionSetting::SETTING_REQUIRED);
            Ask(in_settings, out_response, u"Port", u"", Quarn::Support::ConnectionSetting::SETTING_OPTIONAL);
        }

        void Connect(const DSIConnSettingRequestMap& in_settings) override
        {
            const auto password = in_settings.find(quarn_wstring(u"PWD"));
            if ((in_settings.end() == password) || !(StoreConfig().m_password == password->second.GetWStringValue()))
            {
                throw Quarn::Support::ErrorException(Quarn::Support::PreformattedMessageTag(),
                                                     Quarn::Support::DIAG_INVALID_AUTH_SPEC, 1,
                                                     quarn_wstring(u"The user name or password is wrong."));
            }
            SetConnectionSettings(in_settings);
            OfferAutoIpd(StoreConfig().m_autoIpd);
            const auto autoIpd = in_settings.find(quarn_wstring(u"AutoIpd"));
            if (in_settings.end() != autoIpd)
            {
                OfferAutoIpd(quarn_wstring(u"1") == autoIpd->second.GetWStringValue());
            }
            if (StoreConfig().m_transactions)
            {
                DSIPropertyUtilities::SetTransactionSupport(this, 2);
            }
            ++StoreConfig().m_connects;
        }

        void BeginTransaction() override {}
        void Rollback() override {}
        void Commit() override
        {
            ++StoreConfig().m_commits;
            if (StoreConfig().m_failNextCommit)
            {
                StoreConfig().m_failNextCommit = false;
                throw Quarn::Support::ErrorException(Quarn::Support::PreformattedMessageTag(),
                                                     Quarn::Support::DIAG_GENERAL_ERROR, 2,
                                                     quarn_wstring(u"The commit failed."));
            }
        }

        bool CanPrompt(const ConnectionSettingsRequest&) override { return 0 != StoreConfig().m_dialog; }

        bool PromptDialog(DSIConnSettingResponseMap& io_response, DSIConnSettingRequestMap& io_settings, void*,
                          quarn_int32) override
        {
            ++StoreConfig().m_dialogsShown;
            if (2 == StoreConfig().m_dialog)
            {
                return false;
            }
            for (const auto& entry : io_response)
            {
                if (quarn_wstring(u"Host").IsEqual(entry.first, false))
                {
                    io_settings[entry.first] = Quarn::Support::Variant(quarn_wstring(u"dialoghost"));
                }
                else if (quarn_wstring(u"UID").IsEqual(entry.first, false))
                {
                    io_settings[entry.first] = Quarn::Support::Variant(StoreConfig().m_dialogUser);
                }
                else if (quarn_wstring(u"PWD").IsEqual(entry.first, false))
                {
                    io_settings[entry.first] = Quarn::Support::Variant(StoreConfig().m_password);
                }
            }
            return true;
        }

    private:
        void OfferAutoIpd(bool in_offered)
        {
            SetProperty(DSI_CONN_AUTO_IPD, Quarn::Support::AttributeData::MakeNewUInt32AttributeData(in_offered ? 1 : 0));
        }

        static void Ask(const DSIConnSettingRequestMap& in_settings, DSIConnSettingResponseMap& io_response,
                        const char16_t* in_key, const char16_t* in_label, quarn_int32 in_kind)
        {
            if (in_settings.end() != in_settings.find(quarn_wstring(in_key)))
            {
                return;
            }
            Quarn::Support::ConnectionSetting setting(in_kind);
            setting.SetLabel(quarn_wstring(in_label));
            setting.AddValue(Quarn::Support::Variant(quarn_wstring(u"?")));
            io_response[quarn_wstring(in_key)] = setting;
        }
    };

    class TestDSIEnvironment : public DSIEnvironment
    {
    public:
        explicit TestDSIEnvironment(IDriver* in_driver) : DSIEnvironment(in_driver) {}

        IConnection* CreateConnection() override { return new TestDSIConnection(this); }
    };

    class TestDSIDriver : public DSIDriver
    {
    public:
        IEnvironment* CreateEnvironment() override { return new TestDSIEnvironment(this); }

        EventHandler GetEventHandler() override { return Events().m_enabled ? &DispatchEvent : nullptr; }
    };

    inline IDriver* MakeTestDSIDriver(void*& out_moduleHandle)
    {
        out_moduleHandle = reinterpret_cast<void*>(&MakeTestDSIDriver);
        return new TestDSIDriver();
    }
}
