// ETConvert: the value node of CAST and CONVERT and of every conversion the
// materializer puts between an operand and the type its reader expects. The
// conversion itself is the SQL-to-SQL converter of the connection's
// converter factory; around it the node keeps the converted value of a
// literal operand (converted once, delivered on every row with its warning),
// delivers long character and binary values in pieces through a streaming
// encoding converter, and converts between character and binary values as
// hexadecimal text.
#pragma once

#include <vector>

#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}
namespace Support
{
    class ConversionResult;
    class ISqlToSqlConverter;
    class IWarningListener;
    class IWideStreamConverter;
    class SqlConverterFactory;
    class SqlData;
    class SqlDataFactory;
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    /// The face of a conversion node that others ask for a value of the
    /// target type and for the converter back to the operand's type.
    class ETConvertBase
    {
    public:
        virtual ~ETConvertBase() = default;

        /// A value of the target type, made on first use, then the same one.
        virtual Support::SqlData* GetTargetSqlData() = 0;

        /// The converter from that value to the operand's value, made on first use.
        virtual Support::ISqlToSqlConverter* GetReverseConverter() = 0;

        virtual Support::IWarningListener* GetWarningListener() = 0;
    };

    /// The converted value of a literal operand, kept after its first conversion.
    class ETConvertCacheInfo
    {
    public:
        /// A null listener is a broken invariant.
        explicit ETConvertCacheInfo(Support::IWarningListener* in_warningListener);
        ~ETConvertCacheInfo();

        /// Keeps the value, the more-data flag and the result (which is posted:
        /// a warning goes to the listener, an error is raised).
        void Set(bool in_hasMoreData, Support::AutoPtr<Support::ConversionResult> in_result,
                 const Support::SqlData& in_value);

        /// The whole kept value into the output (its result posted again);
        /// answers the kept more-data flag.
        bool Retrieve(Support::SqlData& io_output);

        bool HasBeenEvaluated() const { return m_hasBeenEvaluated; }

    private:
        std::vector<char> m_bytes;
        Support::AutoPtr<Support::ConversionResult> m_result;
        Support::IWarningListener* m_warningListener;
        bool m_isNull = true;
        bool m_hasBeenEvaluated = false;
        bool m_hasMoreData = false;
    };

    using ETValueUnaryValueExpr = ETUnaryExprT<ETValueExpr, ETValueExpr, Support::SharedPtr<ETValueExpr>>;

    class ETConvert : public ETValueUnaryValueExpr, public ETConvertBase
    {
    public:
        /// The types are copied; the listener and the connection are borrowed.
        /// A null operand throws the invalid-argument error; a null listener
        /// is a broken invariant.
        ETConvert(const Support::SqlTypeMetadata* in_sourceType, Support::SharedPtr<ETValueExpr> in_operand,
                  const Support::SqlTypeMetadata* in_targetType, Support::IWarningListener* in_warningListener,
                  DSI::IConnection* in_connection);
        ETConvert(const Support::SqlTypeMetadata* in_sourceType, Support::AutoPtr<ETValueExpr> in_operand,
                  const Support::SqlTypeMetadata* in_targetType, Support::IWarningListener* in_warningListener,
                  DSI::IConnection* in_connection);
        ~ETConvert() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CONVERT; }
        Support::quarn_wstring GetLogString() const override;

        /// True when more of the value remains after this piece.
        bool RetrieveData(ETDataRequest& io_request) override;

        ETConvertBase* GetAsETConvertBase() override { return this; }
        Support::SqlData* GetTargetSqlData() override;
        Support::ISqlToSqlConverter* GetReverseConverter() override;
        Support::IWarningListener* GetWarningListener() override { return m_warningListener; }
        Support::IWarningListener* GetWarningListener() const { return m_warningListener; }

        const Support::SqlTypeMetadata* GetSourceType() const { return m_sourceType.Get(); }
        const Support::SqlTypeMetadata* GetTargetType() const { return m_targetType.Get(); }
        DSI::IConnection* GetConnection() const { return m_connection; }

        /// The converter and value factories of the connection, or the
        /// process's when the connection (which may be null) has none.
        static Support::SqlConverterFactory* GetConverterFactory(DSI::IConnection* in_connection);
        static Support::SqlDataFactory* GetDataFactory(DSI::IConnection* in_connection);

        /// Whether the operand is a literal (or a negated one), whose
        /// converted value is kept.
        bool UsesCache() const { return m_useCache; }

        /// For CAST and CONVERT, which hold the value to the type they name.
        /// A fraction the target type cannot hold is dropped without a
        /// warning: in SQL such a cast rounds or truncates as the
        /// implementation chooses and raises no completion condition; 01S07
        /// belongs to the values an application binds or reads. (A warning
        /// per row would also make whether a statement warns depend on its
        /// plan: posted while a sort reads every row at execution, it turns
        /// SQLExecute into SQL_SUCCESS_WITH_INFO, and posted while a fetch
        /// reads the row, into nothing.) An exact value of more digits than
        /// the target's precision fails with 22003 naming the type, as an
        /// exact result does; text longer than a character target's length
        /// is cut to it, with 01004 when anything but blanks is lost (posted
        /// only outside a FetchScope, and as TellCut says), and a
        /// CHAR is padded with blanks to its length; the text of a number, a
        /// date or any other non-text value that does not fit fails with
        /// 22001, since a part of it would be another value.  Text is cut and
        /// padded only to a length the cast names (in_namesLength): without
        /// one a character target takes its operand's length, a column's or a
        /// marker's bound, which no value is held to.
        void MarkAsCast(bool in_namesLength);

        /// Whether the cast's cut of text is told at all (a cast whose value
        /// the statement's result holds as it is, or a cast of a statement
        /// that returns no rows); told, it posts one 01004 for each opening
        /// of the cast, however many values it cuts: the statement cut its
        /// text, which the first record says as well as a record per row
        /// would, and a sort of many rows would fill the records with it.
        void TellCut(bool in_tells) { m_tellsCut = in_tells; }

        /// Each execution opens the cast again: its cut is told anew.
        void Open() override;

        /// Open on a thread while a fetch makes the values of its row (the
        /// moves and reads of a result set). A cast's cut made meanwhile posts
        /// no 01004: the value reaches the application's buffer whole, so a
        /// warning there would speak of a cut the fetch did not make, and a
        /// client that stops at the first fetch answering anything but
        /// SQL_SUCCESS (isql -d, iusql) would lose the row and all after it.
        /// The cuts a statement makes while it executes (a sort reading every
        /// row) still warn, with SQLExecute. Scopes nest.
        class FetchScope
        {
        public:
            // In line: a fetch opens one for every value it reads.
            FetchScope() : m_open(&s_inFetch), m_wasOpen(*m_open) { *m_open = true; }
            ~FetchScope() { *m_open = m_wasOpen; }

            FetchScope(const FetchScope&) = delete;
            FetchScope& operator=(const FetchScope&) = delete;

            /// Whether a scope is open on this thread: a fetch runs on the
            /// thread of the application's call, and no node is evaluated on
            /// the data source's own threads.
            static constinit thread_local bool s_inFetch;

        private:
            /// The thread's flag, found once.
            bool* m_open;
            bool m_wasOpen;
        };

        /// For a marker given where a function takes an integer written in
        /// (the count of REPEAT, the digits of ROUND): a value that is no
        /// integer of the target type is refused as such a literal is, with
        /// the state and the code of the literal's refusal, naming the
        /// parameter (from 1) instead of a text.
        void RefuseNonIntegerOf(quarn_uint16 in_parameter) { m_integerOfParameter = in_parameter; }

        /// An exact value of more fraction digits than the exact target is
        /// rounded to its scale, halves away from zero, as an arithmetic
        /// result is (the arms of a set operation: CASE, COALESCE, UNION),
        /// rather than cut with a warning.
        void RoundExactToScale() { m_roundsExact = true; }

        /// For a value written into a column: a fraction that a whole-number
        /// target (an integer, or NUMERIC of scale 0) cannot hold fails the
        /// write with 22001, as the C-to-SQL conversion of an application's
        /// text does, instead of being cut with 01S07.
        void RefuseWholeNumberFraction() { m_refusesWholeFraction = true; }

        /// For a value written into a column: a timestamp (or its text) with
        /// a time of day other than midnight fails the write into a DATE
        /// target with 22008, as the C-to-SQL conversion of an application's
        /// timestamp does, instead of losing its time with 01S07.
        void RefuseTimeOfDayIntoDate() { m_refusesTimeOfDay = true; }

    private:
        bool ConversionStep(quarn_int64 in_offset, bool in_operandDone, Support::SqlData& io_output);
        bool Stream(ETDataRequest& io_request);
        bool RetrieveCut(ETDataRequest& io_request);
        void HoldExactPrecision(Support::SqlData& io_output) const;
        /// A cast of a floating value to an exact type takes the value's
        /// shortest decimal in place of the converted one.
        static void TakeShortestDecimal(const Support::SqlData& in_operand, Support::SqlData& io_output);
        void CutToLength(Support::SqlData& io_output);
        Support::AutoPtr<Support::ConversionResult> ConvertBetweenCharBinary(Support::SqlData& io_source,
                                                                            Support::SqlData& io_target);
        static void ConvertBinaryToChar(const Support::SqlData& in_source, Support::SqlData& io_target);
        Support::ISqlToSqlConverter* GetConverter(Support::SqlData& io_target);
        void Post(const Support::ConversionResult* in_result);

        Support::AutoPtr<Support::SqlTypeMetadata> m_sourceType;
        ETDataRequest m_operandRequest;
        Support::IWarningListener* m_warningListener;
        Support::AutoPtr<Support::ISqlToSqlConverter> m_converter;
        Support::AutoPtr<Support::SqlTypeMetadata> m_targetType;
        Support::AutoPtr<Support::SqlData> m_targetData;
        Support::AutoPtr<Support::ISqlToSqlConverter> m_reverseConverter;
        ETConvertCacheInfo m_cacheInfo;
        bool m_useCache;
        bool m_dropsFractionsSilently = false;
        quarn_uint16 m_integerOfParameter = 0;
        bool m_holdsExactPrecision = false;
        bool m_roundsExact = false;
        bool m_refusesWholeFraction = false;
        bool m_refusesTimeOfDay = false;
        /// The characters a cast to a character type keeps (0: no cut), and
        /// the cut value the pieces of a request are taken from.
        quarn_uint32 m_cutLength = 0;
        bool m_padsToLength = false;
        bool m_tellsCut = true;
        bool m_hasToldCut = false;
        std::vector<char> m_cutBytes;
        Support::AutoPtr<Support::IWideStreamConverter> m_streamConverter;
        quarn_uint32 m_streamOffset = 0;
        DSI::IConnection* m_connection;
    };
}
}
