// DiagManager: the diagnostics of one handle object.  It keeps the records
// that the last function on the handle produced and the header fields of
// SQLGetDiagField, receives the warnings and errors of the handle's data
// store object, maps SQLSTATEs to their ODBC 2 forms for ODBC 2
// applications, orders the records by row and rank when they are first
// read, and answers the wide diagnostic functions.
#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Core/IMessageSource.h"
#include "ODBC/ODBCDiagnostics/DiagRecord.h"
#include "ODBC/ODBCDiagnostics/DiagRecordBound.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Quarn
{
namespace Support
{
    class ErrorException;
}

namespace DSI
{
    class IResult;
}

namespace ODBC
{
    class IParameterSetMapper
    {
    public:
        virtual ~IParameterSetMapper() = default;

        /// The application's row for a data store parameter-set number.
        virtual quarn_signed_native MapDSIIParameterSetToApplicationParameterSet(quarn_signed_native in_set) = 0;
    };

    class DiagManager : public Support::IWarningListener
    {
    public:
        /// The lock of the records, which a fork holds for an environment's.
        Support::CriticalSection& GetLock() { return m_lock; }

    public:
        /// The ODBC 2 form of an ODBC 3 SQLSTATE (unchanged when it has none).
        static Support::SQLState MapToODBC2(const Support::SQLState& in_state);

        /// Whether the diagnostic state is one that ODBC itself defines.
        static bool IsODBCDefined(Support::DiagState in_diagState);

        DiagManager(DSI::IMessageSource* in_messageSource,
                    const Support::quarn_wstring& in_serverName = Support::quarn_wstring(u""),
                    const Support::quarn_wstring& in_connectionName = Support::quarn_wstring(u""));
        ~DiagManager() override;

        DiagManager(const DiagManager&) = delete;
        DiagManager& operator=(const DiagManager&) = delete;

        // Warning listener of the data store object.
        void Post(const Support::PostedDiagnostic& in_diagnostic) override;
        Support::quarn_string GetLocale() override;
        void SetLocale(const Support::quarn_string& in_locale) override;

        void PostError(const Support::ErrorException& in_exception);
        void PostWarning(const Support::ErrorException& in_exception);
        void PostError(Support::DiagState in_diagState, quarn_int32 in_componentId,
                       const Support::quarn_wstring& in_messageKey,
                       const std::vector<Support::quarn_wstring>& in_parameters = {},
                       quarn_signed_native in_row = -1, quarn_int32 in_column = -1);
        void PostWarning(Support::DiagState in_diagState, quarn_int32 in_componentId,
                         const Support::quarn_wstring& in_messageKey,
                         const std::vector<Support::quarn_wstring>& in_parameters = {},
                         quarn_signed_native in_row = -1, quarn_int32 in_column = -1);

        /// Only for ODBC 2 applications: the 01S05 warning of a cancel that closed a cursor.
        void OnCancelTreatedAsCloseCursor();

        /// Takes the header fields from a new result.
        void OnNewResult(DSI::IResult* in_result);

        /// Row counts 0, dynamic function back to none.
        void ResetHeader();

        /// 2, 3 or 380; anything else is HY024 "InvalidAttrVal".
        void SetODBCVersion(quarn_int32 in_version);
        quarn_int32 GetODBCVersion();
        bool IsODBCVersionAtLeast(quarn_int32 in_version);

        bool HasSQLState(const Support::SQLState& in_state);

        /// When a record of a parameter set has one of the states (given in
        /// their ODBC 3 form), posts a copy of the one with the lowest set
        /// that concerns no row, so that it is read first; whether there was
        /// one. An application that reads only the first record then learns
        /// why the execution failed before it reads which sets did.
        bool LeadWithFirstRecordOf(const std::vector<Support::SQLState>& in_states);

        /// Appends in_note to the text of the error records of an
        /// application row: those posted already, those posted later in the
        /// call (the query time-out's replacement of them among them), and
        /// the leading copy of one of them (LeadWithFirstRecordOf). A
        /// client that shows only the texts learns which set failed.
        void NoteRow(quarn_signed_native in_row, const Support::quarn_wstring& in_note);

        /// The call's own error records posted later in the call (the
        /// failure that ended it) carry the note of in_row, the first set
        /// that failed, unless a leading copy leads with another: a client
        /// that reads record 1 alone learns which set failed and what became
        /// of it.
        void LeadWithNoteOf(quarn_signed_native in_row);

        /// The text of a message of the ODBC component's in the manager's
        /// locale, without the prefix of a record's text (the key without a
        /// message source).
        Support::quarn_wstring LoadText(const Support::quarn_wstring& in_messageKey,
                                        const std::vector<Support::quarn_wstring>& in_parameters);

        void RegisterParameterSetMapper(IParameterSetMapper* in_mapper);
        void UnregisterParameterSetMapper(IParameterSetMapper* in_mapper);

        /// The text of the 01004 truncation warning, looked up once per locale.
        const Support::quarn_wstring& GetTruncationMessage();

        /// Records back to the pool, both flags reset; the header fields stay.
        void Clear();

        /// Empty diagnostics that answer as these do: the same message
        /// source, names, locale and ODBC version.
        Support::AutoPtr<DiagManager> MakeSibling();

        /// Replaces every error record of in_diagState by in_replacement,
        /// posted once for each row the records named; nothing when there is
        /// none (a cancel that the query timeout made, reported as it).
        void ReplaceErrors(Support::DiagState in_diagState, const Support::ErrorException& in_replacement);

        bool HasError();

        /// Whether a warning was posted that makes the call answer
        /// SQL_SUCCESS_WITH_INFO: one posted inside a SourceValueScope is kept
        /// as a record but does not count here.
        bool HasWarning();

        /// Open while the data store makes the value that a cell converter
        /// then hands to the application. A warning the store posts meanwhile
        /// (the rounding of a CAST, say) belongs to the statement: the value
        /// the application receives is the one the store made, so the warning
        /// says nothing about the delivery and does not turn the call's
        /// SQL_SUCCESS into SQL_SUCCESS_WITH_INFO. Errors are not affected.
        class SourceValueScope
        {
        public:
            /// A null manager makes the scope do nothing.
            explicit SourceValueScope(DiagManager* in_manager);
            ~SourceValueScope();
            // Defined below the manager, inline: every value a fetch reads opens one.

            SourceValueScope(const SourceValueScope&) = delete;
            SourceValueScope& operator=(const SourceValueScope&) = delete;

        private:
            DiagManager* m_manager;
        };

        /// The number of records as SQL_DIAG_NUMBER reports it.
        quarn_int32 GetRecordCount();

        SQLRETURN SQLGetDiagRecW(SQLSMALLINT in_recNumber, SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError,
                                 SQLWCHAR* out_messageText, SQLSMALLINT in_bufferLength,
                                 SQLSMALLINT* out_textLength);

        SQLRETURN SQLGetDiagFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_diagIdentifier, SQLPOINTER out_diagInfo,
                                   SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);

    private:
        using KeepRule = DiagRecordBound::KeepRule;

        static KeepRule RuleFor(bool in_isError)
        {
            return in_isError ? DiagRecordBound::KEEP_FIRST_OF_STATE : DiagRecordBound::KEEP_IF_ROOM;
        }

        void PostDiagnostic(quarn_signed_native in_row, quarn_int32 in_column, Support::DiagState in_diagState,
                            Support::SQLState in_sqlState, quarn_int32 in_nativeErrorCode,
                            const Support::quarn_wstring& in_text, const Support::quarn_wstring* in_referencedText,
                            KeepRule in_rule);

        /// The SQLSTATE a record is kept with: the given one, else its diag
        /// state's, in the ODBC 2 form for ODBC 2 applications.
        Support::SQLState ResolveState(Support::DiagState in_diagState, const Support::SQLState& in_sqlState) const;

        /// The record a post would make, with its application row, rank and
        /// place in the order of posting, weighed before it is made.
        const DiagRecord& Candidate(quarn_signed_native in_row, quarn_int32 in_column, Support::DiagState in_diagState,
                                    const Support::SQLState& in_resolvedState);

        /// When a record would be left out, counts it (by its application
        /// row) and answers true: its text need not be made.
        bool OmitIfFull(quarn_signed_native in_row, quarn_int32 in_column, Support::DiagState in_diagState,
                        const Support::SQLState& in_sqlState, KeepRule in_rule);

        /// Counts the following records of a record left out (and theirs), left out with it.
        void OmitFollowing(const Support::ErrorException& in_exception);

        /// The record that says how many were left out, for the rows of how many sets or rows.
        void MakeOmissionRecord();

        void PostFromKey(bool in_isError, Support::DiagState in_diagState, const Support::SQLState& in_sqlState,
                         quarn_int32 in_componentId, const Support::quarn_wstring& in_messageKey,
                         const std::vector<Support::quarn_wstring>& in_parameters, quarn_signed_native in_row,
                         quarn_int32 in_column);

        void PostException(const Support::ErrorException& in_exception, bool in_isError);

        void SortRecords();

        void GetField(SQLSMALLINT in_recNumber, SQLSMALLINT in_diagIdentifier, SQLSMALLINT in_bufferLength,
                      bool in_lengthInBytes, SQLPOINTER out_value, bool& out_truncated,
                      SQLSMALLINT* out_stringLength);

        void GetStringField(const Support::quarn_wstring& in_text, SQLSMALLINT in_bufferLength,
                            bool in_lengthInBytes, SQLPOINTER out_buffer, bool& out_truncated,
                            SQLSMALLINT* out_stringLength);

        void SetFlag(bool in_isError);

        /// The note of the row an error record of in_row is posted for, null
        /// when it has none: -1 is the leading copy's row.
        const Support::quarn_wstring* FindNote(quarn_signed_native in_row) const;

        SQLLEN m_rowCount = 0;
        SQLLEN m_cursorRowCount = 0;
        Support::quarn_wstring m_dynamicFunction;
        quarn_int32 m_dynamicFunctionCode = 0;
        Support::quarn_wstring m_serverName;
        Support::quarn_wstring m_connectionName;
        Support::quarn_string m_locale;
        Support::CriticalSection m_lock;
        DiagRecordBound m_bound;
        DSI::IMessageSource* m_messageSource;
        IParameterSetMapper* m_parameterSetMapper = nullptr;
        Support::quarn_wstring m_truncationMessage;
        quarn_int32 m_truncationNativeCode = -1;
        bool m_isTruncationMessageCached = false;
        // Written under m_lock, read without it: every call asks for them.
        std::atomic<bool> m_hasError{false};
        std::atomic<bool> m_hasWarning{false};
        // Nothing posted and no flag raised since the last Clear, which then
        // has nothing to do; written under m_lock.
        std::atomic<bool> m_isClear{true};
        // How many SourceValueScopes are open; counted without the lock, as
        // the scopes wrap every value a fetch reads.
        std::atomic<quarn_uint32> m_sourceValueDepth{0};
        bool m_areRecordsSorted = false;
        quarn_int32 m_odbcVersion = SQL_OV_ODBC3_80;
        // The record read after the kept ones that says how many were left out.
        DiagRecord m_omissionRecord;
        // The record a post would make, weighed before it is made.
        DiagRecord m_candidate;
        // The notes of NoteRow in the order of their rows, until the next Clear.
        std::vector<std::pair<quarn_signed_native, Support::quarn_wstring>> m_rowNotes;
        // The row whose record the leading copy repeats; -1 for none.
        quarn_signed_native m_leadRow = -1;
        quarn_uint64 m_nextSequence = 0;
    };

    inline DiagManager::SourceValueScope::SourceValueScope(DiagManager* in_manager) : m_manager(in_manager)
    {
        if (nullptr != m_manager)
        {
            ++m_manager->m_sourceValueDepth;
        }
    }

    inline DiagManager::SourceValueScope::~SourceValueScope()
    {
        if (nullptr != m_manager)
        {
            --m_manager->m_sourceValueDepth;
        }
    }
}
}
