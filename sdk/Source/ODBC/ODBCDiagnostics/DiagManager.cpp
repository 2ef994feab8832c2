// The diagnostics of one handle: posting, the ODBC 2 forms of SQLSTATEs,
// ordering by row and rank, the header fields and the wide read functions.
#include "ODBC/ODBCDiagnostics/DiagManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "DSI/Core/IResult.h"
#include "ODBC/QuarnWStringHelper.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ICU/BoundedText.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace DiagManagerDetail
{
    // Passed to LoadMessage with the keys this class uses itself, and compared with a caller's
    // component id, so that the truncation key under another component is not taken for the shared
    // warning.
    const quarn_int32 ODBC_COMPONENT = 1;
    // Recognised by PostFromKey and PostException, which then share one cached text between
    // records. It is also the text itself when there is no message source.
    const char16_t* const TRUNCATION_KEY = u"StrRightTruncWarn";

    /// The characters a diagnostic's text keeps; a longer one is cut and ends
    /// in "...". Even at four bytes a character its length fits the
    /// SQLSMALLINT length fields of every form of the diagnostic calls.
    const quarn_int32 MAX_DIAG_TEXT_CHARACTERS = 4096;

    /// The SQLSTATEs of left-out records the omission record names.
    const size_t MAX_OMITTED_STATES = 4;

    /// The ODBC 3 to ODBC 2 SQLSTATE map, built once.
    const std::unordered_map<std::string, std::string>& Odbc2Map()
    {
        // Built by a lambda inside a static's initialiser, so the language makes it once even with
        // several threads. The loops use operator[], so a key listed twice would silently take the
        // later value.
        static const std::unordered_map<std::string, std::string> map = [] {
            std::unordered_map<std::string, std::string> result;
            // States with the same form in both versions. MapToODBC2 returns its input when a key
            // is missing, so these entries give the same answer as having none.
            for (const char* same : {"01000", "01002", "01004", "01006", "01S00", "01S01", "01S02", "01S03",
                                     "01S04", "01S05", "07001", "07006", "08001", "08002", "08003", "08004",
                                     "08007", "08S01", "21000", "21S01", "21S02", "22001", "22003", "22005",
                                     "22008", "22012", "22026", "23000", "24000", "25000", "28000", "34000",
                                     "37000", "3C000", "40001", "70100", "S1002", "S1094", "S1108", "S1T00",
                                     "IM007", "IM008", "IM009"})
            {
                result[same] = same;
            }
            // Warnings that become the general warning. Several keys share one value, so the
            // mapping cannot be reversed: a stored 01000 no longer tells which warning it was.
            for (const char* warning : {"01001", "01003", "01007", "01S06", "01S07", "01S08", "01S09"})
            {
                result[warning] = "01000";
            }
            // Errors that become the general error S1000; like the warnings above, they cannot be
            // told apart afterwards.
            for (const char* general : {"07002", "07S01", "22002", "22007", "22015", "22019", "22025", "25S01",
                                        "25S02", "25S03", "3D000", "3F000", "40003", "44000", "HY000", "HY007",
                                        "HY013", "HY014", "HY016", "HY017", "HY018", "HY019", "HY020", "HY021",
                                        "HY024"})
            {
                result[general] = "S1000";
            }
            for (const char* hy : {"HY001", "HY003", "HY004", "HY008", "HY009", "HY010", "HY011", "HY012",
                                   "HY015", "HY090", "HY091", "HY092", "HY093", "HY095", "HY096", "HY097",
                                   "HY098", "HY099", "HY100", "HY101", "HY103", "HY104", "HY105", "HY106",
                                   "HY107", "HY109", "HY110", "HY111", "HYC00", "HYT00", "HYT01"})
            {
                // Skipping two characters drops the HY class and keeps the rest: HY090 becomes
                // S1090 and HYC00 becomes S1C00.
                result[hy] = std::string("S1") + (hy + 2);
            }
            for (const char* s42 : {"42S01", "42S02", "42S11", "42S12", "42S21", "42S22"})
            {
                // Skipping three characters drops 42S and keeps the last two digits: 42S02 gives
                // S00 plus 02, which is S0002.
                result[s42] = std::string("S00") + (s42 + 3);
            }
            // Pairs that follow none of the patterns above and so are written out one by one.
            result["07005"] = "24000";
            result["07009"] = "S1002";
            result["22018"] = "22005";
            result["42000"] = "37000";
            return result;
        }();
        return map;
    }

    // Tests the DiagState and not the SQLSTATE, because the ODBC 2 mapping can fold a state into a
    // general one, as it does 40003 and 25S01 into S1000, while the DiagState stays what was
    // posted.
    bool IsTransactionFailure(DiagState in_state)
    {
        switch (in_state)
        {
            case DIAG_CONN_FAIL_IN_TRANSACTION:
            case DIAG_INVALID_TRANSACTION_STATE:
            case DIAG_TRANSACTION_STATE_UNKNOWN:
            case DIAG_TRANSACTION_STILL_ACTIVE:
            case DIAG_TRANSACTION_ROLLED_BACK:
            case DIAG_SERIALIZATION_FAILURE:
            case DIAG_INTEGRITY_CONSTRAINT_VIOLATION_COMMIT:
            case DIAG_STMT_COMPLETION_UNKNOWN:
            case DIAG_INVALID_TRANSACTION_OPCODE:
                return true;
            default:
                return false;
        }
    }

    // Gives the order of records within one row, the higher rank first. It is 1 for a class 01
    // state that IsODBCDefined does not list and 100 for class 02. An error that neither helper
    // lists gets 200 + 1 = 201, and a transaction failure that is not ODBC-defined gets 250 + 1 =
    // 251, so it leads its row.
    quarn_int32 Rank(const SQLState& in_sqlState, DiagState in_diagState)
    {
        const char* state = in_sqlState.GetState();
        const bool odbcDefined = DiagManager::IsODBCDefined(in_diagState);
        if (0 == std::strncmp(state, "01", 2) && !odbcDefined)
        {
            return 1;
        }
        if (0 == std::strncmp(state, "02", 2))
        {
            return 100;
        }
        return (IsTransactionFailure(in_diagState) ? 250 : 200) + (odbcDefined ? 0 : 1);
    }

    quarn_int32 Rank(const DiagRecord& in_record)
    {
        return Rank(in_record.m_sqlState, in_record.m_diagState);
    }

    // Used for trace output here; what an application reads is taken from the wide text by
    // GetStringField.
    std::string Narrow(const quarn_wstring& in_text)
    {
        quarn_string result;
        in_text.GetAsAnsiString(result);
        return result;
    }

    const quarn_wstring& Origin(bool in_isODBC)
    {
        static const quarn_wstring odbc(u"ODBC 3.0");
        static const quarn_wstring iso(u"ISO 9075");
        return in_isODBC ? odbc : iso;
    }

    // Made while the library loads, as the records' other statics
    // (ErrorException): never first made by a thread beside a fork.
    __attribute__((constructor)) void MakeDiagnosticStaticsAtLoad()
    {
        // Calling each function once runs the initialisers of its statics. One call of Origin
        // makes both of its strings, since both are initialised before the return.
        Odbc2Map();
        Origin(true);
    }

    /// The text with the note after it, the text cut so that both fit the
    /// bound; a text that ends with the note already keeps it once.
    quarn_wstring WithNote(const quarn_wstring& in_text, const quarn_wstring& in_note)
    {
        // A note of 100 characters leaves 4096 - 100 - 1 = 3995 for the text, the one being the
        // space between them. The floor of 16 keeps the start of the text beside a very long note.
        const quarn_int32 length = in_text.GetLength();
        const quarn_int32 noteLength = in_note.GetLength();
        // The length test comes first so that the start given to Substr cannot be negative. The
        // check matters when LeadWithFirstRecordOf reposts a text that already carries its row's
        // note.
        if ((length >= noteLength) && (in_text.Substr(length - noteLength) == in_note))
        {
            return in_text;
        }
        return BoundedText(in_text, std::max<quarn_int32>(MAX_DIAG_TEXT_CHARACTERS - noteLength - 1, 16)) +
               quarn_wstring(u" ") + in_note;
    }

    /// Where the note of a row is, or would go, in notes kept in the order
    /// of their rows.
    template <typename TNotes>
    auto NotePlace(TNotes& in_notes, quarn_signed_native in_row)
    {
        // Gives the first entry whose row is not below the wanted one, or the end. A caller that
        // looks for a note must still compare the row; one that inserts can use the place as it
        // is. A template, so it serves the const lookup and the insertion alike.
        return std::lower_bound(in_notes.begin(), in_notes.end(), in_row,
                                [](const auto& in_note, quarn_signed_native in_wanted) { return in_note.first < in_wanted; });
    }

    // Copies byte by byte because the application's pointer has no type and may not be aligned for
    // T. Callers name T outright, since its size decides how many bytes of the application's
    // memory are written. A null pointer skips the write.
    template <typename T>
    void WriteValue(SQLPOINTER out_value, T in_value)
    {
        if (nullptr != out_value)
        {
            std::memcpy(out_value, &in_value, sizeof(T));
        }
    }
}

using namespace DiagManagerDetail;

// Mapping a state twice gives the same as mapping it once, because each value in the map is either
// mapped to itself or not a key: HY090 gives S1090, which stays S1090. LeadWithFirstRecordOf and
// ReplaceErrors depend on this, as they repost states that were mapped when first stored. A new
// entry must keep it so.
SQLState DiagManager::MapToODBC2(const SQLState& in_state)
{
    const auto found = Odbc2Map().find(in_state.GetState());
    return (Odbc2Map().end() == found) ? in_state : SQLState(found->second.c_str());
}

bool DiagManager::IsODBCDefined(DiagState in_diagState)
{
    // The cases below are the numeric values of DiagState enumerators. Inserting or moving an
    // enumerator changes which states they mean, and with it both the ranking and the subclass
    // origin.
    const int s = static_cast<int>(in_diagState);
    switch (s)
    {
        case 7: case 8: case 9: case 11: case 12: case 20: case 26: case 28: case 29: case 44: case 45:
        case 46: case 86: case 95:
            return true;
        default:
            // The ranges include both ends: 56 and 61 count, 55 and 62 do not.
            return (s >= 56 && s <= 61) || (s >= 88 && s <= 92) || (s >= 97 && s <= 100) || (s >= 102 && s <= 105);
    }
}

DiagManager::DiagManager(DSI::IMessageSource* in_messageSource, const quarn_wstring& in_serverName,
                         const quarn_wstring& in_connectionName)
    : m_serverName(in_serverName), m_connectionName(in_connectionName), m_messageSource(in_messageSource)
{
    // The message source pointer is kept and used at later posts, so the source has to outlive
    // this object.
    SetLocale(QuarnSettingReader::GetDriverLocale());
}

DiagManager::~DiagManager() = default;

// The sibling uses the same message source and names and takes over the locale and the ODBC
// version. Records, header fields, row notes and the registered mapper are not handed on.
AutoPtr<DiagManager> DiagManager::MakeSibling()
{
    AutoPtr<DiagManager> sibling = MakeAutoPtr<DiagManager>(m_messageSource, m_serverName, m_connectionName);
    sibling->SetLocale(GetLocale());
    sibling->SetODBCVersion(GetODBCVersion());
    return sibling;
}

quarn_string DiagManager::GetLocale()
{
    // The lock covers the copy into the return value, so another thread's SetLocale cannot change
    // the string halfway through.
    CriticalSectionLock lock(m_lock);
    return m_locale;
}

void DiagManager::SetLocale(const quarn_string& in_locale)
{
    CriticalSectionLock lock(m_lock);
    // Setting the same locale again keeps the cached truncation text; a real change drops it, so
    // the next truncation warning loads the text in the new language.
    if (in_locale != m_locale)
    {
        m_locale = in_locale;
        m_isTruncationMessageCached = false;
    }
}

// Raises the flags that HasError and HasWarning read without a lock. Callers hold m_lock. It is
// kept apart from storing the record because a diagnostic that was left out for lack of room still
// counts as an error or a warning.
void DiagManager::SetFlag(bool in_isError)
{
    if (in_isError)
    {
        m_isClear.store(false, std::memory_order_release);
        m_hasError = true;
    }
    else if (0 == m_sourceValueDepth)
    {
        // Reached with m_sourceValueDepth at zero. Above zero a warning may still be recorded, but
        // it does not raise m_hasWarning; an error raises its flag at any depth.
        m_isClear.store(false, std::memory_order_release);
        m_hasWarning = true;
    }
}

SQLState DiagManager::ResolveState(DiagState in_diagState, const SQLState& in_sqlState) const
{
    // An SQLSTATE given by the caller wins; an unset one is derived from the DiagState. The ODBC 2
    // mapping comes last and so applies to both. It happens at posting, so a later change of
    // version leaves stored records in their old form.
    const SQLState state = in_sqlState.IsSet() ? in_sqlState : SQLState(in_diagState);
    return (SQL_OV_ODBC2 == m_odbcVersion) ? MapToODBC2(state) : state;
}

// Fills the one m_candidate object and returns a reference to it, so that weighing a record
// against the bound needs no new record. The result holds until the next call, and callers must
// hold m_lock.
const DiagRecord& DiagManager::Candidate(quarn_signed_native in_row, quarn_int32 in_column, DiagState in_diagState,
                                         const SQLState& in_resolvedState)
{
    DiagRecord& candidate = m_candidate;
    // The row is translated here from the numbering of the parameter sets sent down to the
    // application's own. Code that goes on with the candidate must use its m_rowNumber and not
    // translate again.
    candidate.m_rowNumber = (nullptr != m_parameterSetMapper)
                                ? m_parameterSetMapper->MapDSIIParameterSetToApplicationParameterSet(in_row)
                                : in_row;
    candidate.m_columnNumber = in_column;
    candidate.m_diagState = in_diagState;
    candidate.m_sqlState = in_resolvedState;
    candidate.m_rank = Rank(candidate);
    // Takes the number the record would get without using it up. m_nextSequence moves on in
    // PostDiagnostic when a record is really kept, which is how callers detect that one was made.
    candidate.m_sequence = m_nextSequence;
    return candidate;
}

// Lets a caller find out before it loads a text whether the record would be dropped. True means
// the omission has been counted and the caller just has to set the flag; false means it must go on
// to PostDiagnostic.
bool DiagManager::OmitIfFull(quarn_signed_native in_row, quarn_int32 in_column, DiagState in_diagState,
                             const SQLState& in_sqlState, KeepRule in_rule)
{
    if (m_bound.HasRoom(in_rule))
    {
        return false;
    }
    const DiagRecord& candidate = Candidate(in_row, in_column, in_diagState, ResolveState(in_diagState, in_sqlState));
    // A full list can still take a record by displacing another. The placement is not kept:
    // PostDiagnostic works it out again when the text is ready.
    if (m_bound.Place(candidate, in_rule).m_isKept)
    {
        return false;
    }
    // Without this a handle whose last post was an omission could look empty to Clear, which would
    // return early and leave the count standing.
    m_isClear.store(false, std::memory_order_release);
    // SortRecords is also what rebuilds the omission record, so a new omission must force it to
    // run again for the count and states to be current.
    m_areRecordsSorted = false;
    m_bound.Omit(candidate.m_rowNumber, candidate.m_diagState, candidate.m_sqlState);
    return true;
}

// Counts the records chained behind an exception that was itself left out. It recurses, so a
// follower's own followers are counted too, each with its own row and state.
void DiagManager::OmitFollowing(const ErrorException& in_exception)
{
    for (const ErrorException& following : in_exception.GetFollowingRecords())
    {
        const SQLState sqlState = following.HasCustomSQLState() ? following.GetSQLState() : SQLState();
        const DiagRecord& candidate =
            Candidate(following.GetRowNumber(), following.GetColumnNumber(), following.GetDiagState(),
                      ResolveState(following.GetDiagState(), sqlState));
        m_bound.Omit(candidate.m_rowNumber, candidate.m_diagState, candidate.m_sqlState);
        OmitFollowing(following);
    }
}

void DiagManager::MakeOmissionRecord()
{
    // Joins at most four states with a comma between them, as in "22003, 22012".
    quarn_wstring states;
    for (const SQLState& state : m_bound.GetOmittedStates(MAX_OMITTED_STATES))
    {
        states += quarn_wstring((0 == states.GetLength()) ? "" : ", ") + quarn_wstring(state.GetState());
    }
    // The order is what the message text relies on: the number of records, then the states, then
    // the number of rows if there is one.
    std::vector<quarn_wstring> parameters{
        quarn_wstring(std::to_string(m_bound.GetOmittedRecordCount()).c_str()), states};
    const quarn_uint64 rows = m_bound.GetOmittedRowCount();
    // With no rows to report, a second message that takes two parameters is used, so the text does
    // not speak of zero rows.
    if (0 != rows)
    {
        parameters.push_back(quarn_wstring(std::to_string(rows).c_str()));
    }
    const quarn_wstring key((0 != rows) ? u"DiagRecordsOmittedRows" : u"DiagRecordsOmitted");
    quarn_int32 nativeCode = 0;
    // Without a message source the bare key becomes the text, and the count and states are not
    // shown.
    quarn_wstring text = key;
    if (nullptr != m_messageSource)
    {
        text = m_messageSource->LoadMessage(m_locale, key, ODBC_COMPONENT, parameters, nativeCode);
    }
    DiagRecord& record = m_omissionRecord;
    record.m_ownedText = BoundedText(text, MAX_DIAG_TEXT_CHARACTERS);
    // Points into the record itself, so a copied or moved record would need this pointer set
    // again.
    record.m_text = &record.m_ownedText;
    // The value -1 is ODBC's SQL_NO_ROW_NUMBER, and for the column SQL_NO_COLUMN_NUMBER: the
    // record stands for many and belongs to none.
    record.m_rowNumber = -1;
    record.m_columnNumber = -1;
    record.m_diagState = DIAG_GENERAL_WARNING;
    record.m_sqlState = SQLState(DIAG_GENERAL_WARNING);
    record.m_nativeErrorCode = nativeCode;
}

// All posts end here: it settles the state, asks the bound for a place, fills a record and hands
// it over. It does not touch the error and warning flags, which are the callers' part. The caller
// holds m_lock. A text passed as in_referencedText may be pointed to instead of copied, so it must
// stay in place as long as the record does.
void DiagManager::PostDiagnostic(quarn_signed_native in_row, quarn_int32 in_column, DiagState in_diagState,
                                 SQLState in_sqlState, quarn_int32 in_nativeErrorCode, const quarn_wstring& in_text,
                                 const quarn_wstring* in_referencedText, KeepRule in_rule)
{
    in_sqlState = ResolveState(in_diagState, in_sqlState);
    const quarn_wstring& text = (nullptr != in_referencedText) ? *in_referencedText : in_text;
    // Traces the row as it was passed in, before the candidate translates it.
    QUARN_TRACE(3, "Row=%zd Column=%d DiagState=%d SQLState=%s NativeErrorCode=%d Message=%s",
                static_cast<ssize_t>(in_row), in_column, static_cast<int>(in_diagState), in_sqlState.GetState(),
                in_nativeErrorCode, Narrow(text).c_str());
    m_isClear.store(false, std::memory_order_release);
    m_areRecordsSorted = false;
    const DiagRecord& candidate = Candidate(in_row, in_column, in_diagState, in_sqlState);
    // From here on the row is the application's. The omission count, the record and the note
    // lookup must all use the same numbering.
    in_row = candidate.m_rowNumber;
    const DiagRecordBound::Placement placement = m_bound.Place(candidate, in_rule);
    if (!placement.m_isKept)
    {
        // The omission is counted, and m_nextSequence stays as it was, which tells PostException,
        // Post and ReplaceErrors that there is no record to mark as following.
        m_bound.Omit(in_row, in_diagState, in_sqlState);
        return;
    }
    DiagRecord& record = m_bound.Acquire();
    // Copying a text can fail for lack of memory. The record is already in the list by then, so
    // the handler takes it out again before the exception goes on; otherwise a half-filled record
    // could be read.
    try
    {
        record.m_rowNumber = in_row;
        record.m_columnNumber = in_column;
        record.m_diagState = in_diagState;
        record.m_sqlState = in_sqlState;
        record.m_rank = candidate.m_rank;
        record.m_sequence = m_nextSequence++;
        // There is no separate error parameter: a rule other than KEEP_IF_ROOM makes the record an
        // error, and errors are the records that receive row notes.
        record.m_isError = (DiagRecordBound::KEEP_IF_ROOM != in_rule);
        record.m_nativeErrorCode = in_nativeErrorCode;
        // A follower is marked by the caller after this method returns, when it knows that a
        // record was made.
        record.m_followsPrevious = false;
        // A shared text is pointed to when it fits. One longer than 4096 characters has to be cut,
        // which needs a copy of its own.
        if ((nullptr != in_referencedText) && (in_referencedText->GetLength() <= MAX_DIAG_TEXT_CHARACTERS))
        {
            record.m_text = in_referencedText;
        }
        else
        {
            record.m_ownedText = BoundedText(text, MAX_DIAG_TEXT_CHARACTERS);
        }
        // Covers errors posted after their row got its note; NoteRow covers those posted before.
        // Together they make the order of the two calls unimportant.
        if (const quarn_wstring* note = record.m_isError ? FindNote(in_row) : nullptr)
        {
            record.m_ownedText = WithNote(*record.m_text, *note);
            record.m_text = &record.m_ownedText;
        }
    }
    catch (...)
    {
        m_bound.AbandonLast();
        throw;
    }
    // Comes after the record is complete, and uses the placement worked out before Acquire added
    // the record to the list.
    m_bound.Settle(record, placement);
}

void DiagManager::PostFromKey(bool in_isError, DiagState in_diagState, const SQLState& in_sqlState,
                              quarn_int32 in_componentId, const quarn_wstring& in_messageKey,
                              const std::vector<quarn_wstring>& in_parameters, quarn_signed_native in_row,
                              quarn_int32 in_column)
{
    CriticalSectionLock lock(m_lock);
    // The truncation warning can come once per value, so it skips loading and copying a text. The
    // parameters are not used on this path.
    if (!in_isError && ODBC_COMPONENT == in_componentId && quarn_wstring(TRUNCATION_KEY) == in_messageKey)
    {
        // Given both as the text and as the referenced text, so the record can point at the cached
        // member.
        const quarn_wstring& text = GetTruncationMessage();
        PostDiagnostic(in_row, in_column, in_diagState, in_sqlState, m_truncationNativeCode, text, &text,
                       DiagRecordBound::KEEP_IF_ROOM);
    }
    else
    {
        // These two values stand when there is no message source: the key serves as the text and
        // the native code is -1.
        quarn_int32 nativeCode = -1;
        quarn_wstring text = in_messageKey;
        // Must come before LoadMessage, which is the costly step this check is there to spare.
        if (OmitIfFull(in_row, in_column, in_diagState, in_sqlState, RuleFor(in_isError)))
        {
            // A record that will be left out is not worth its text.
            SetFlag(in_isError);
            return;
        }
        if (nullptr != m_messageSource)
        {
            text = in_parameters.empty()
                       ? m_messageSource->LoadMessage(m_locale, in_messageKey, in_componentId, nativeCode)
                       : m_messageSource->LoadMessage(m_locale, in_messageKey, in_componentId, in_parameters,
                                                      nativeCode);
        }
        PostDiagnostic(in_row, in_column, in_diagState, in_sqlState, nativeCode, text, nullptr, RuleFor(in_isError));
    }
    SetFlag(in_isError);
}

void DiagManager::PostException(const ErrorException& in_exception, bool in_isError)
{
    CriticalSectionLock lock(m_lock);
    // An unset SQLState makes ResolveState derive one from the DiagState.
    const SQLState sqlState = in_exception.HasCustomSQLState() ? in_exception.GetSQLState() : SQLState();
    // A preformatted text or one with parameters differs from post to post, so it cannot use the
    // shared truncation text.
    if (!in_exception.HasPreformattedMessage() && !in_exception.HasMessageParams() && !in_isError
        && ODBC_COMPONENT == in_exception.GetComponentId()
        && quarn_wstring(TRUNCATION_KEY) == in_exception.GetMessageKeyOrText())
    {
        const quarn_wstring& text = GetTruncationMessage();
        PostDiagnostic(in_exception.GetRowNumber(), in_exception.GetColumnNumber(), in_exception.GetDiagState(),
                       sqlState, m_truncationNativeCode, text, &text, DiagRecordBound::KEEP_IF_ROOM);
    }
    else
    {
        // The message file holds the native code beside the text; asked first,
        // since an exception keeps its text once it has made it.
        quarn_int32 nativeCode = 0;
        if (OmitIfFull(in_exception.GetRowNumber(), in_exception.GetColumnNumber(), in_exception.GetDiagState(),
                       sqlState, RuleFor(in_isError)))
        {
            // A record that will be left out is not worth its text; its
            // following records go with it, counted.
            OmitFollowing(in_exception);
            SetFlag(in_isError);
            return;
        }
        if (!in_exception.HasPreformattedMessage() && nullptr != m_messageSource)
        {
            // The returned text is dropped, as only the native code is wanted. Parameters are
            // therefore not passed, and a preformatted exception keeps the native code 0.
            m_messageSource->LoadMessage(m_locale, in_exception.GetMessageKeyOrText(), in_exception.GetComponentId(),
                                         nativeCode);
        }
        const quarn_wstring text = in_exception.GetMessageText(m_messageSource, m_locale);
        PostDiagnostic(in_exception.GetRowNumber(), in_exception.GetColumnNumber(), in_exception.GetDiagState(),
                       sqlState, nativeCode, text, nullptr, RuleFor(in_isError));
    }
    SetFlag(in_isError);
    for (const ErrorException& following : in_exception.GetFollowingRecords())
    {
        // Only a record that was kept follows: one left out past the bound
        // made no record, and the last one is another's.
        const quarn_uint64 before = m_nextSequence;
        // Calls itself while holding m_lock, so the lock must let in a thread that already owns
        // it. A follower is posted as an error or warning like the exception that carries it.
        PostException(following, in_isError);
        if (m_nextSequence != before)
        {
            m_bound.MarkLastAsFollowing();
        }
    }
}

void DiagManager::Post(const PostedDiagnostic& in_diagnostic)
{
    // A diagnostic without a state of its own gets the general error or the general warning,
    // chosen by m_isError, before anything is ranked or counted.
    const DiagState state = (DIAG_INVALID == in_diagnostic.m_diagState)
                                ? (in_diagnostic.m_isError ? DIAG_GENERAL_ERROR : DIAG_GENERAL_WARNING)
                                : in_diagnostic.m_diagState;
    {
        // A statement that warns for every row posts here once a row: a
        // record that will be left out costs no exception and no text.
        CriticalSectionLock lock(m_lock);
        if (OmitIfFull(in_diagnostic.m_rowNumber, in_diagnostic.m_columnNumber, state, in_diagnostic.m_sqlState,
                       RuleFor(in_diagnostic.m_isError)))
        {
            SetFlag(in_diagnostic.m_isError);
            return;
        }
    }
    quarn_uint64 before = 0;
    {
        CriticalSectionLock lock(m_lock);
        // The number is read ahead of posting so that the end of the method can tell whether a
        // record was kept. If none was, marking the last one would tie somebody else's record to
        // its neighbour.
        before = m_nextSequence;
    }
    // Here m_messageKey already holds the finished text, or there is no component to look it up
    // in. It is posted as it stands with the native code 0.
    if (in_diagnostic.m_isPreformatted || -1 == in_diagnostic.m_componentId)
    {
        CriticalSectionLock lock(m_lock);
        PostDiagnostic(in_diagnostic.m_rowNumber, in_diagnostic.m_columnNumber, state, in_diagnostic.m_sqlState, 0,
                       in_diagnostic.m_messageKey, nullptr, RuleFor(in_diagnostic.m_isError));
        SetFlag(in_diagnostic.m_isError);
    }
    else
    {
        // PostException takes the lock and sets the flag itself, so neither is done on this
        // branch.
        PostException(in_diagnostic.ToErrorException(), in_diagnostic.m_isError);
    }
    if (in_diagnostic.m_followsPrevious)
    {
        CriticalSectionLock lock(m_lock);
        if (m_nextSequence != before)
        {
            m_bound.MarkLastAsFollowing();
        }
    }
}

void DiagManager::PostError(const ErrorException& in_exception)
{
    PostException(in_exception, true);
}

void DiagManager::PostWarning(const ErrorException& in_exception)
{
    PostException(in_exception, false);
}

void DiagManager::PostError(DiagState in_diagState, quarn_int32 in_componentId, const quarn_wstring& in_messageKey,
                            const std::vector<quarn_wstring>& in_parameters, quarn_signed_native in_row,
                            quarn_int32 in_column)
{
    // The empty SQLState leaves the choice to the DiagState; this form has no way to give a custom
    // one.
    PostFromKey(true, in_diagState, SQLState(), in_componentId, in_messageKey, in_parameters, in_row, in_column);
}

void DiagManager::PostWarning(DiagState in_diagState, quarn_int32 in_componentId, const quarn_wstring& in_messageKey,
                              const std::vector<quarn_wstring>& in_parameters, quarn_signed_native in_row,
                              quarn_int32 in_column)
{
    PostFromKey(false, in_diagState, SQLState(), in_componentId, in_messageKey, in_parameters, in_row, in_column);
}

void DiagManager::OnCancelTreatedAsCloseCursor()
{
    // The warning belongs to ODBC 2 behaviour, so a caller must check the version before reporting
    // it.
    QUARN_ASSERT(SQL_OV_ODBC2 == GetODBCVersion());
    PostWarning(DIAG_CANCEL_TREATED_AS_CLOSE, ODBC_COMPONENT, u"CancelTreatedAsCloseWarn");
}

// Takes the header fields from a result that must not be null. The row count goes either to the
// plain count or to the cursor count, by the kind of result, and the other is set to -1.
void DiagManager::OnNewResult(DSI::IResult* in_result)
{
    CriticalSectionLock lock(m_lock);
    const DSI::ExecutedSQLInfo& info = in_result->GetExecutedSQLInfo();
    m_dynamicFunction = info.m_statementName;
    m_dynamicFunctionCode = info.m_statementCode;
    quarn_uint64 count = 0;
    // Stays -1 when the result does not know its count or when the count does not fit.
    SQLLEN value = -1;
    if (in_result->TryGetRowCount(count))
    {
        // Compared as unsigned before the cast, so a large count cannot turn negative. Where
        // SQLLEN has 32 bits, 3000000000 is above 2147483647 and is reported as -1.
        if (count <= static_cast<quarn_uint64>(std::numeric_limits<SQLLEN>::max()))
        {
            value = static_cast<SQLLEN>(count);
        }
        else
        {
            QUARN_TRACE(3, "Rowcount truncated, originally %llu", static_cast<unsigned long long>(count));
        }
    }
    switch (in_result->GetResultType())
    {
        case DSI::ROW_COUNT:
            m_rowCount = value;
            m_cursorRowCount = -1;
            break;
        case DSI::RESULT_SET:
            m_rowCount = -1;
            m_cursorRowCount = value;
            break;
        default:
            QUARN_INVALID_ENUM(in_result->GetResultType());
    }
}

// Clears the header fields, which Clear leaves alone. The counts go to 0 here, unlike the -1 that
// OnNewResult uses for a count that is unknown or does not apply.
void DiagManager::ResetHeader()
{
    CriticalSectionLock lock(m_lock);
    m_rowCount = 0;
    m_cursorRowCount = 0;
    m_dynamicFunction = quarn_wstring();
    m_dynamicFunctionCode = 0;
}

void DiagManager::SetODBCVersion(quarn_int32 in_version)
{
    // Checked before anything changes, so a refused version leaves the old one in force.
    if (SQL_OV_ODBC2 != in_version && SQL_OV_ODBC3 != in_version && SQL_OV_ODBC3_80 != in_version)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_COMPONENT, u"InvalidAttrVal"));
    }
    CriticalSectionLock lock(m_lock);
    m_odbcVersion = in_version;
}

quarn_int32 DiagManager::GetODBCVersion()
{
    CriticalSectionLock lock(m_lock);
    return m_odbcVersion;
}

bool DiagManager::IsODBCVersionAtLeast(quarn_int32 in_version)
{
    const quarn_int32 version = GetODBCVersion();
    switch (in_version)
    {
        case SQL_OV_ODBC2:
            return SQL_OV_ODBC2 == version || SQL_OV_ODBC3 == version || SQL_OV_ODBC3_80 == version;
        case SQL_OV_ODBC3:
            return SQL_OV_ODBC3 == version || SQL_OV_ODBC3_80 == version;
        case SQL_OV_ODBC3_80:
            return SQL_OV_ODBC3_80 == version;
        // A version that is not one of the three named above gives false, whatever this handle's
        // own version is.
        default:
            return false;
    }
}

// Asks about left-out records as well as kept ones, so the answer does not depend on how full the
// list was.
bool DiagManager::HasSQLState(const SQLState& in_state)
{
    CriticalSectionLock lock(m_lock);
    // Stored states are already in ODBC 2 form, so the wanted one must be too: HY090 is searched
    // for as S1090. States that share a form cannot be told apart, so under ODBC 2 a search for
    // 01S07 also finds a plain 01000.
    const SQLState wanted = (SQL_OV_ODBC2 == m_odbcVersion) ? MapToODBC2(in_state) : in_state;
    const DiagRecordList& records = m_bound.Records();
    return std::any_of(records.begin(), records.end(),
                       [&wanted](const AutoPtr<DiagRecord>& in_record) { return in_record->m_sqlState == wanted; }) ||
           m_bound.HasOmittedState(wanted);
}

// Finds the record with the lowest row number that has one of the given states and posts a copy of
// it under row -1, which sorts ahead of rows 1 and up. Without such a record it returns false and
// posts nothing.
bool DiagManager::LeadWithFirstRecordOf(const std::vector<SQLState>& in_states)
{
    CriticalSectionLock lock(m_lock);
    const DiagRecord* first = nullptr;
    for (const AutoPtr<DiagRecord>& record : m_bound.Records())
    {
        // Skips records without a real row, and those that cannot beat the best so far. The <=
        // keeps the earlier of two in the same row: for rows 5, 3, 3 the first record of row 3 is
        // chosen.
        if ((record->m_rowNumber < 1) || ((nullptr != first) && (first->m_rowNumber <= record->m_rowNumber)))
        {
            continue;
        }
        for (const SQLState& state : in_states)
        {
            if (record->m_sqlState == ((SQL_OV_ODBC2 == m_odbcVersion) ? MapToODBC2(state) : state))
            {
                first = record.Get();
                break;
            }
        }
    }
    if (nullptr == first)
    {
        return false;
    }
    // Copied because posting may displace records, and the one pointed to by first could be among
    // them.
    const quarn_wstring text = *first->m_text;
    // Must be set before the post, since FindNote looks up a record with row -1 under m_leadRow
    // and gives the copy that row's note.
    m_leadRow = first->m_rowNumber;
    PostDiagnostic(-1, -1, first->m_diagState, first->m_sqlState, first->m_nativeErrorCode, text, nullptr,
                   DiagRecordBound::KEEP_ALWAYS);
    SetFlag(true);
    return true;
}

// Row -1 stands for the lead row, so an error without a row can carry the note of the row it
// speaks for. The pointer leads into m_rowNotes and holds until a note is added or Clear runs, so
// callers keep the lock while they use it.
const quarn_wstring* DiagManager::FindNote(quarn_signed_native in_row) const
{
    const quarn_signed_native row = (-1 == in_row) ? m_leadRow : in_row;
    if (row < 1)
    {
        return nullptr;
    }
    const auto found = NotePlace(m_rowNotes, row);
    // The search may stop at the next higher row: with notes for rows 2 and 7, looking for 5 finds
    // 7, which is not a match.
    return ((m_rowNotes.end() != found) && (row == found->first)) ? &found->second : nullptr;
}

void DiagManager::NoteRow(quarn_signed_native in_row, const quarn_wstring& in_note)
{
    CriticalSectionLock lock(m_lock);
    // The first note of a row stays; later ones for the same row and rows below 1 are ignored.
    if ((in_row < 1) || (nullptr != FindNote(in_row)))
    {
        return;
    }
    // A note without a record must also make Clear do its work, or the note would turn up in
    // errors of a later call.
    m_isClear.store(false, std::memory_order_release);
    // Kept in the order of rows, for the lookup of every later post.
    m_rowNotes.emplace(NotePlace(m_rowNotes, in_row), in_row, in_note);
    for (const AutoPtr<DiagRecord>& record : m_bound.Records())
    {
        // Tells the leading copy made by LeadWithFirstRecordOf, which is posted as kept always,
        // from other errors that have no row.
        const bool isLead = (-1 == record->m_rowNumber) && (in_row == m_leadRow) &&
                            (DiagRecord::KEPT_ALWAYS == record->m_keep);
        if (record->m_isError && ((in_row == record->m_rowNumber) || isLead))
        {
            // WithNote returns a new text, so a text that the record merely pointed to is not
            // changed for others that share it.
            record->m_ownedText = WithNote(*record->m_text, in_note);
            record->m_text = &record->m_ownedText;
        }
    }
}

void DiagManager::LeadWithNoteOf(quarn_signed_native in_row)
{
    CriticalSectionLock lock(m_lock);
    // The first row named as the lead stays until Clear resets it to -1. LeadWithFirstRecordOf
    // does not ask and sets its own row.
    if ((in_row >= 1) && (m_leadRow < 1))
    {
        m_leadRow = in_row;
    }
}

quarn_wstring DiagManager::LoadText(const quarn_wstring& in_messageKey, const std::vector<quarn_wstring>& in_parameters)
{
    CriticalSectionLock lock(m_lock);
    // The key stands in for the text, and the parameters are lost with it.
    if (nullptr == m_messageSource)
    {
        return in_messageKey;
    }
    quarn_int32 nativeCode = 0;
    const quarn_wstring text = m_messageSource->LoadMessage(m_locale, in_messageKey, ODBC_COMPONENT, in_parameters,
                                                            nativeCode);
    // With the native code -1 the text is returned just as it came; otherwise the prefix that goes
    // with the code is removed.
    return (-1 == nativeCode) ? text : DSI::IMessageSource::WithoutMessagePrefix(text, nativeCode);
}

void DiagManager::RegisterParameterSetMapper(IParameterSetMapper* in_mapper)
{
    CriticalSectionLock lock(m_lock);
    // There is room for one mapper. A second one would change the row numbers under the first, so
    // the program is ended instead. The mapper is called at each post and has to live until it is
    // unregistered.
    if (nullptr != m_parameterSetMapper)
    {
        quarn_abort(__func__, __FILE__, __LINE__, "%s",
                    "Calling RegisterParameterSetMapper() when a mapper is already registered!");
    }
    m_parameterSetMapper = in_mapper;
}

void DiagManager::UnregisterParameterSetMapper(IParameterSetMapper* in_mapper)
{
    CriticalSectionLock lock(m_lock);
    // The caller must pass the same pointer it registered. The null test is needed on its own, as
    // a null in_mapper would otherwise match an empty slot.
    if (nullptr == m_parameterSetMapper || in_mapper != m_parameterSetMapper)
    {
        quarn_abort(__func__, __FILE__, __LINE__, "%s", "Unregistering mapper which wasn't registered!");
    }
    m_parameterSetMapper = nullptr;
}

const quarn_wstring& DiagManager::GetTruncationMessage()
{
    // PostFromKey and PostException call this with the lock already held. They need it afterwards
    // too, because the returned reference leads to a member that a later load overwrites.
    CriticalSectionLock lock(m_lock);
    if (!m_isTruncationMessageCached)
    {
        m_truncationNativeCode = 0;
        m_truncationMessage = quarn_wstring(TRUNCATION_KEY);
        if (nullptr != m_messageSource)
        {
            m_truncationMessage = m_messageSource->LoadMessage(m_locale, quarn_wstring(TRUNCATION_KEY),
                                                               ODBC_COMPONENT, m_truncationNativeCode);
        }
        m_isTruncationMessageCached = true;
        // The native code -1 is handled as a failed load: the text that came back is posted as a
        // general warning of its own. As the text now counts as cached, this happens once for each
        // load and not for each truncated value.
        if (-1 == m_truncationNativeCode)
        {
            PostDiagnostic(-1, -1, DIAG_GENERAL_WARNING, SQLState(), -1, m_truncationMessage, nullptr,
                           DiagRecordBound::KEEP_IF_ROOM);
            m_hasWarning = true;
        }
    }
    return m_truncationMessage;
}

void DiagManager::Clear()
{
    // Every call clears the diagnostics of its handle first; most find none.
    if (m_isClear.load(std::memory_order_acquire))
    {
        return;
    }
    // Reached when something was posted or noted. Locale, version, mapper, header fields and the
    // cached truncation text stay as they are.
    CriticalSectionLock lock(m_lock);
    m_bound.Clear();
    m_rowNotes.clear();
    m_leadRow = -1;
    m_nextSequence = 0;
    m_hasError = false;
    m_hasWarning = false;
    // Set last, so that a thread which sees true on the path without the lock also sees the fields
    // above already reset.
    m_isClear.store(true, std::memory_order_release);
}

// Takes out the records with the given state and posts the replacement once for each row that was
// returned, followed by what had been chained to the removed record.
void DiagManager::ReplaceErrors(DiagState in_diagState, const ErrorException& in_replacement)
{
    std::vector<quarn_signed_native> rows;
    std::vector<DiagRecordBound::CarriedRecord> followers;
    {
        CriticalSectionLock lock(m_lock);
        rows = m_bound.Remove(in_diagState, &followers);
        m_areRecordsSorted = false;
    }
    for (const quarn_signed_native row : rows)
    {
        // Each row gets its own copy, as the row number is written into the exception.
        ErrorException error(in_replacement);
        error.SetRowNumber(row, true);
        PostError(error);
        // What followed a replaced record follows its replacement.
        for (const DiagRecordBound::CarriedRecord& follower : followers)
        {
            // The followers of all removed records are in one list, and the leader's row tells
            // which belong here.
            if (follower.m_leaderRow != row)
            {
                continue;
            }
            CriticalSectionLock lock(m_lock);
            const quarn_uint64 before = m_nextSequence;
            // A carried record does not say whether it was an error, so the class of its SQLSTATE
            // decides: 01 is kept as a warning, the rest as errors.
            const bool isWarning = (0 == std::strncmp(follower.m_sqlState.GetState(), "01", 2));
            PostDiagnostic(follower.m_rowNumber, follower.m_columnNumber, follower.m_diagState, follower.m_sqlState,
                           follower.m_nativeErrorCode, follower.m_text, nullptr, RuleFor(!isWarning));
            if (m_nextSequence != before)
            {
                m_bound.MarkLastAsFollowing();
            }
        }
    }
}

bool DiagManager::HasError()
{
    // Read without the lock, as the flag is atomic. It stays set until Clear, even when
    // ReplaceErrors has removed the record that raised it.
    return m_hasError.load(std::memory_order_acquire);
}

bool DiagManager::HasWarning()
{
    return m_hasWarning.load(std::memory_order_acquire);
}

quarn_int32 DiagManager::GetRecordCount()
{
    CriticalSectionLock lock(m_lock);
    // Left-out records add one in all, however many there were: 100 kept and 5000 left out are
    // reported as 101.
    const size_t count = m_bound.Records().size() + ((0 == m_bound.GetOmittedRecordCount()) ? 0 : 1);
    // The cap of 32766 leaves 32767, the largest SQLSMALLINT, as a record number that yields
    // SQL_NO_DATA. An application that counts up to the end can thus finish without overflowing
    // its counter.
    return (count >= 32767) ? 32766 : static_cast<quarn_int32>(count);
}

// Puts the list in reading order and renews the omission record, both put off until a record is
// read. It takes no lock, so the caller must hold m_lock.
void DiagManager::SortRecords()
{
    if (m_areRecordsSorted)
    {
        return;
    }
    m_bound.Reorder([](DiagRecordList& io_records) {
        if (io_records.size() < 2)
        {
            return;
        }
        quarn_int32 previousRank = 0;
        for (auto& record : io_records)
        {
            // A follower takes the rank of the record before it, so a warning of rank 1 behind an
            // error of rank 201 also counts as 201 and is not sorted away from it within the row.
            record->m_rank = record->m_followsPrevious ? previousRank : Rank(*record);
            previousRank = record->m_rank;
        }
        // Lower rows come first, so -1 leads, and within a row the higher rank leads. The sort
        // must be stable: equal records keep their order, which is what holds followers behind
        // their leaders.
        std::stable_sort(io_records.begin(), io_records.end(),
                         [](const AutoPtr<DiagRecord>& a, const AutoPtr<DiagRecord>& b) {
                             if (a->m_rowNumber != b->m_rowNumber)
                             {
                                 return a->m_rowNumber < b->m_rowNumber;
                             }
                             return a->m_rank > b->m_rank;
                         });
    });
    if (0 != m_bound.GetOmittedRecordCount())
    {
        // Last, whatever its row: it stands for records after the ones kept.
        MakeOmissionRecord();
    }
    m_areRecordsSorted = true;
}

void DiagManager::GetStringField(const quarn_wstring& in_text, SQLSMALLINT in_bufferLength, bool in_lengthInBytes,
                                 SQLPOINTER out_buffer, bool& out_truncated, SQLSMALLINT* out_stringLength)
{
    // A negative length is refused by exception, which the two read functions turn into SQL_ERROR.
    if (in_bufferLength < 0)
    {
        QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_COMPONENT, u"NoBinaryDiagFields"));
    }
    // The second argument says that the length counts characters. SQLGetDiagRecW passes characters
    // and SQLGetDiagFieldW bytes, so a length of 20 means different amounts of UTF-16 text in the
    // two.
    QuarnWStringHelper::DoExtract(in_text, !in_lengthInBytes, out_buffer, static_cast<quarn_int16>(in_bufferLength),
                                  out_stringLength, nullptr, &out_truncated);
    QUARN_TRACE(4, "Str=\"%s\" Buf=%p BufLen=%d LenInBytes=%s Truncated=%s", Narrow(in_text).c_str(), out_buffer,
                in_bufferLength, in_lengthInBytes ? "true" : "false", out_truncated ? "true" : "false");
    QUARN_TRACE(4, "outLen=%d", (nullptr == out_stringLength) ? -1 : *out_stringLength);
}

// Serves the header fields first, as they need neither a record number nor a sorted list, and then
// the fields of one record. Both callers hold m_lock and have checked the record number.
void DiagManager::GetField(SQLSMALLINT in_recNumber, SQLSMALLINT in_diagIdentifier, SQLSMALLINT in_bufferLength,
                           bool in_lengthInBytes, SQLPOINTER out_value, bool& out_truncated,
                           SQLSMALLINT* out_stringLength)
{
    out_truncated = false;
    switch (in_diagIdentifier)
    {
        case SQL_DIAG_NUMBER:
        {
            const quarn_int32 count = GetRecordCount();
            QUARN_TRACE(4, "Reporting %d records", count);
            WriteValue<SQLINTEGER>(out_value, count);
            return;
        }
        case SQL_DIAG_ROW_COUNT:
            // SQLLEN has 8 bytes on 64-bit platforms where SQLINTEGER has 4, so the type must
            // match what the application provides for this field.
            WriteValue<SQLLEN>(out_value, m_rowCount);
            return;
        case SQL_DIAG_CURSOR_ROW_COUNT:
            WriteValue<SQLLEN>(out_value, m_cursorRowCount);
            return;
        case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
            WriteValue<SQLINTEGER>(out_value, m_dynamicFunctionCode);
            return;
        case SQL_DIAG_DYNAMIC_FUNCTION:
            GetStringField(m_dynamicFunction, in_bufferLength, in_lengthInBytes, out_value, out_truncated,
                           out_stringLength);
            return;
        default:
            break;
    }
    // Must come before the record is picked: it fixes what each number refers to and fills
    // m_omissionRecord.
    SortRecords();
    QUARN_ASSERT(in_recNumber >= 1 && in_recNumber <= GetRecordCount());
    const DiagRecordList& records = m_bound.Records();
    // The number after the last kept record is the omission record: with 20 kept, number 21 leads
    // there. GetRecordCount allows that number when something was left out.
    const DiagRecord& record =
        (static_cast<size_t>(in_recNumber) > records.size()) ? m_omissionRecord : *records[in_recNumber - 1];
    switch (in_diagIdentifier)
    {
        case SQL_DIAG_SQLSTATE:
        {
            // An SQLSTATE is ASCII: widened as such, never through the
            // application's narrow encoding.
            const char* state = record.m_sqlState.GetState();
            GetStringField(quarn_wstring(state, static_cast<quarn_int32>(std::strlen(state)), ENC_UTF8),
                           in_bufferLength, in_lengthInBytes, out_value, out_truncated, out_stringLength);
            return;
        }
        case SQL_DIAG_NATIVE:
            WriteValue<SQLINTEGER>(out_value, record.m_nativeErrorCode);
            return;
        case SQL_DIAG_ROW_NUMBER:
            WriteValue<SQLLEN>(out_value, record.m_rowNumber);
            return;
        case SQL_DIAG_COLUMN_NUMBER:
            WriteValue<SQLINTEGER>(out_value, record.m_columnNumber);
            return;
        case SQL_DIAG_MESSAGE_TEXT:
            GetStringField(*record.m_text, in_bufferLength, in_lengthInBytes, out_value, out_truncated,
                           out_stringLength);
            return;
        case SQL_DIAG_CLASS_ORIGIN:
            // The class origin depends on the SQLSTATE's first two characters, with IM as the one
            // ODBC class; the subclass origin below goes by the DiagState instead.
            GetStringField(Origin(0 == std::strncmp(record.m_sqlState.GetState(), "IM", 2)), in_bufferLength,
                           in_lengthInBytes, out_value, out_truncated, out_stringLength);
            return;
        case SQL_DIAG_SUBCLASS_ORIGIN:
            GetStringField(Origin(IsODBCDefined(record.m_diagState)), in_bufferLength, in_lengthInBytes, out_value,
                           out_truncated, out_stringLength);
            return;
        case SQL_DIAG_CONNECTION_NAME:
            GetStringField(m_connectionName, in_bufferLength, in_lengthInBytes, out_value, out_truncated,
                           out_stringLength);
            return;
        case SQL_DIAG_SERVER_NAME:
            GetStringField(m_serverName, in_bufferLength, in_lengthInBytes, out_value, out_truncated,
                           out_stringLength);
            return;
        default:
            QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_COMPONENT, u"InvalidDiagIdent",
                                       std::vector<quarn_wstring>{quarn_wstring(std::to_string(in_diagIdentifier).c_str())}));
    }
}

SQLRETURN DiagManager::SQLGetDiagRecW(SQLSMALLINT in_recNumber, SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError,
                                      SQLWCHAR* out_messageText, SQLSMALLINT in_bufferLength,
                                      SQLSMALLINT* out_textLength)
{
    // The application calls this through a C interface, so no exception may leave it. A failure is
    // reported by the return code and a trace line and posts no diagnostic, since that would
    // change the list being read.
    try
    {
        CriticalSectionLock lock(m_lock);
        if (in_recNumber < 1)
        {
            QUARN_TRACE(3, "RecNumber == %d <= 0", in_recNumber);
            return SQL_ERROR;
        }
        const quarn_int32 count = GetRecordCount();
        if (in_recNumber > count)
        {
            // One past the end is how a reading loop normally finishes, so only numbers beyond
            // that are traced.
            if (in_recNumber > count + 1)
            {
                QUARN_TRACE(3, "Attempted to retrieve (1-based) record %d even though only %d reported",
                            in_recNumber, count);
            }
            return SQL_NO_DATA;
        }
        QUARN_TRACE(4, "RecNumber == %d", in_recNumber);
        bool truncated = false;
        if (nullptr != out_nativeError)
        {
            GetField(in_recNumber, SQL_DIAG_NATIVE, 0, false, out_nativeError, truncated, nullptr);
        }
        if (nullptr != out_sqlState)
        {
            // Six characters are the five of an SQLSTATE and the terminating zero.
            GetField(in_recNumber, SQL_DIAG_SQLSTATE, 6, false, out_sqlState, truncated, nullptr);
        }
        // Forgets what the calls above reported, so that the return code speaks of the message
        // text alone.
        truncated = false;
        // A null text buffer with a length pointer is still served: it is how an application asks
        // for the length before it allocates.
        if (nullptr != out_messageText || nullptr != out_textLength)
        {
            GetField(in_recNumber, SQL_DIAG_MESSAGE_TEXT, in_bufferLength, false, out_messageText, truncated,
                     out_textLength);
        }
        return truncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        QUARN_TRACE(1, "Exception thrown during %s", "SQLGetDiagRecW");
        return SQL_ERROR;
    }
}

SQLRETURN DiagManager::SQLGetDiagFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_diagIdentifier,
                                        SQLPOINTER out_diagInfo, SQLSMALLINT in_bufferLength,
                                        SQLSMALLINT* out_stringLength)
{
    try
    {
        CriticalSectionLock lock(m_lock);
        switch (in_diagIdentifier)
        {
            // These belong to the whole handle, so the record number is not looked at and may be
            // 0.
            case SQL_DIAG_CURSOR_ROW_COUNT:
            case SQL_DIAG_DYNAMIC_FUNCTION:
            case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
            case SQL_DIAG_NUMBER:
            case SQL_DIAG_ROW_COUNT:
                break;
            default:
                // Other identifiers, unknown ones included, are tested for a valid record first;
                // GetField then rejects an unknown one by exception, which ends as SQL_ERROR.
                if (in_recNumber < 1)
                {
                    return SQL_ERROR;
                }
                if (in_recNumber > GetRecordCount())
                {
                    return SQL_NO_DATA;
                }
        }
        bool truncated = false;
        GetField(in_recNumber, in_diagIdentifier, in_bufferLength, true, out_diagInfo, truncated, out_stringLength);
        return truncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (...)
    {
        QUARN_TRACE(1, "Exception thrown during %s", "SQLGetDiagFieldW");
        return SQL_ERROR;
    }
}
