// The engine's error-type table, its records and its exception classes.
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarn::SQLEngine;
using Quarn::Support::ErrorException;
using Quarn::Support::LocalizableStringVecBuilder;

// The key is converted to UTF-8 so that the tests can compare it with plain string literals.
std::string Key(const ErrorException& in_exception)
{
    return in_exception.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(Quarn::Support::ENC_UTF8);
}

TEST(QRSqlErrorTest, RowsGiveStateAndKey)
{
    struct Case
    {
        int m_type;
        int m_diagState;
        const char* m_key;
    };
    // Types and states are written as plain numbers and not as enumerators, so an entry inserted
    // in the middle of the enumeration or the table shows up as a mismatch. Several types may
    // share a state: 4, 110 and 164 all give 55 and differ only in their keys.
    const Case cases[] = {
        {0, 16, "InvalidNumberParameters"},
        {14, 35, "DivisionByZero"},
        {4, 55, "CastFormatNotSupported"},
        {15, 63, "ChilbertNextError"},
        {110, 55, "ReservedKeywordUsed"},
        {123, 56, "TableOrViewAlreadyExists"},
        {127, 61, "ColumnNotFound"},
        {149, 66, "InvalidSqlDataType"},
        {150, 95, "InvalidOutputParameter"},
        {158, 101, "FeatureNotSupported"},
        {164, 55, "UPSERTValueExpressionReferencesTable"},
        {167, 64, "HashAggInsufficientMemory"},
    };
    for (const Case& c : cases)
    {
        const QRSqlError error(static_cast<QRSqlErrorType>(c.m_type));
        EXPECT_EQ(c.m_diagState, error.GetDiagState()) << c.m_type;
        EXPECT_EQ(c.m_key, error.GetMessageKey().GetAsAnsiString(Quarn::Support::ENC_UTF8)) << c.m_type;
    }
}

TEST(QRSqlErrorTest, EveryRowHasAStateAndAKey)
{
    // Both ends are included, so a type that has no filled row anywhere in the range is reported
    // by its number.
    for (int type = QR_ERR_MIN; type <= QR_ERR_MAX; ++type)
    {
        const QRSqlError error(static_cast<QRSqlErrorType>(type));
        EXPECT_NE(Quarn::Support::DIAG_INVALID, error.GetDiagState()) << type;
        EXPECT_LT(0, error.GetMessageKey().GetLength()) << type;
    }
}

TEST(QRSqlErrorTest, RowAndColumnDefaultToUnknown)
{
    const QRSqlError unknown(QR_ERR_DIVISION_BY_ZERO);
    // A row or column that was not given reads as -1, which cannot be mistaken for a real
    // position.
    EXPECT_EQ(-1, unknown.GetRowNumber());
    EXPECT_EQ(-1, unknown.GetColumnNumber());
    const QRSqlError placed(QR_ERR_RIGHT_DATA_TRUNCATION, 3, 5);
    EXPECT_EQ(3, placed.GetRowNumber());
    EXPECT_EQ(5, placed.GetColumnNumber());

    // An exception built from a finished error must report the same position, here row 3 and
    // column 5.
    const QRSqlErrorException exception(placed);
    EXPECT_EQ(3, exception.GetRowNumber());
    EXPECT_EQ(5, exception.GetColumnNumber());
}

TEST(QRSqlErrorTest, SqlErrorCarriesItsParametersInOrder)
{
    const QRSqlErrorException bare(QR_ERR_COLUMN_NOT_FOUND);
    EXPECT_TRUE(bare.GetParameterTexts().empty());
    EXPECT_EQ(Quarn::Support::SQL_ENGINE_ERROR, bare.GetComponentId());
    // This is the state that the table test above expects for ColumnNotFound, now read through the
    // exception.
    EXPECT_EQ(61, bare.GetDiagState());

    const QRSqlErrorException withParameters(
        QR_ERR_COLUMN_NOT_FOUND, LocalizableStringVecBuilder(2).AddParameter("c1").AddParameter("t").GetParameters());
    ASSERT_EQ(2u, withParameters.GetParameterTexts().size());
    EXPECT_EQ("c1", withParameters.GetParameterTexts()[0].GetAsAnsiString(Quarn::Support::ENC_UTF8));
    EXPECT_EQ("t", withParameters.GetParameterTexts()[1].GetAsAnsiString(Quarn::Support::ENC_UTF8));
    EXPECT_EQ("ColumnNotFound", Key(withParameters));
}

TEST(QRSqlErrorTest, InternalErrorsNameTheirPlace)
{
    try
    {
        QR_THROW_INVALID_OPERATION("GetFlagValue");
    }
    catch (const QRInvalidOperationException& e)
    {
        // One text was passed but three parameters arrive, so the macro adds two of its own.
        // Without a text, as in the next case, only those two are left.
        ASSERT_EQ(3u, e.GetParameterTexts().size());
        EXPECT_EQ("GetFlagValue", e.GetParameterTexts()[0].GetAsAnsiString(Quarn::Support::ENC_UTF8));
        EXPECT_EQ("InvalidOperation", Key(e));
        EXPECT_EQ(Quarn::Support::SUPPORT_ERROR, e.GetComponentId());
    }
    try
    {
        QR_THROW_INVALID_ARGUMENT();
    }
    catch (const QRInvalidArgumentException& e)
    {
        EXPECT_EQ(2u, e.GetParameterTexts().size());
        EXPECT_EQ("InvalidArgument", Key(e));
    }
    try
    {
        QR_THROW_INVALID_PARSE_TREE();
    }
    catch (const QRSqlEngineException& e)
    {
        EXPECT_EQ("InvalidParseTree", Key(e));
        EXPECT_EQ(Quarn::Support::DIAG_GENERAL_ERROR, e.GetDiagState());
        EXPECT_EQ(2u, e.GetParameterTexts().size());
    }
}

TEST(QRSqlErrorTest, CancelledStatementEnds)
{
    std::atomic<bool> canceled(false);
    // A flag that is not set lets the statement go on; once it is true, the same call throws.
    EXPECT_NO_THROW(CheckAndThrowIfCanceled(canceled));
    canceled = true;
    try
    {
        CheckAndThrowIfCanceled(canceled);
        FAIL();
    }
    catch (const QRSqlEngineException& e)
    {
        EXPECT_EQ("OperationCanceled", Key(e));
        EXPECT_EQ(Quarn::Support::DIAG_OPER_CANCELED, e.GetDiagState());
    }
}

TEST(QRSqlErrorDeathTest, TypeOutsideTheTableEndsTheProcess)
{
    // Type 0 is a valid row, so -1 and QR_ERR_MAX + 1 are the nearest values outside the table.
    // EXPECT_DEATH runs each constructor in a child process and looks for the failed condition in
    // its error output.
    EXPECT_DEATH(QRSqlError(static_cast<QRSqlErrorType>(QR_ERR_MAX + 1)), "in_sqlErrType <= QR_ERR_MAX");
    EXPECT_DEATH(QRSqlError(static_cast<QRSqlErrorType>(-1)), "in_sqlErrType >= QR_ERR_MIN");
}
}
