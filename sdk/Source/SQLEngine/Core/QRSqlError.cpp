// The engine's error-type table and the QRSqlError record built from it.
#include "SQLEngine/Core/QRSqlError.h"

#include "Support/QuarnAssert.h"

#include <iterator>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    const QRSqlErrorRecord s_sqlErrorTable[] = {
        { QR_ERR_INVALID_NUM_PARAMS, DiagState(16), "InvalidNumberParameters" },
        { QRSqlErrorType(1), DiagState(18), "RestrictedDataTypeViolation" },
        { QR_ERR_CONVERT_CONV_NOT_SUPPORTED, DiagState(18), "ConvertConversionNotSupported" },
        { QR_ERR_CAST_CONV_NOT_SUPPORTED, DiagState(18), "CastConversionNotSupported" },
        { QR_ERR_CAST_FORMAT_NOT_SUPPORTED, DiagState(55), "CastFormatNotSupported" },
        { QR_ERR_INVALID_VALUE_SUBQUERY, DiagState(27), "InvalidValueSubQuery" },
        { QR_ERR_INVALID_NUM_INSERT_VALUES, DiagState(28), "InvalidNumberInsertValues" },
        { QR_ERR_RIGHT_DATA_TRUNCATION, DiagState(30), "RightDataTruncation" },
        { QR_ERR_MAX_PRECISION_EXCEEDED, DiagState(32), "MaxPrecisionExceeded" },
        { QR_ERR_SCALAR_FN_DOMAIN_ERROR, DiagState(32), "ScalarFnDomainError" },
        { QR_ERR_SCALAR_FN_RANGE_ERROR, DiagState(32), "ScalarFnRangeError" },
        { QR_ERR_SCALAR_FN_YEAR_RANGE_ERROR, DiagState(32), "ScalarFnYearRangeError" },
        { QR_ERR_NEGATE_MIN_SIGNED_INTEGER_ERROR, DiagState(32), "NegateMinSignedIntegerError" },
        { QR_ERR_ARITHMETIC_OVERFLOW_ERROR, DiagState(32), "ArithmeticOverflowError" },
        { QR_ERR_DIVISION_BY_ZERO, DiagState(35), "DivisionByZero" },
        { QR_ERR_CHILBERT_NEXT, DiagState(63), "ChilbertNextError" },
        { QR_ERR_LEADING_PRECISION_EXCEEDED, DiagState(36), "LeadingPrecisionExceeded" },
        { QRSqlErrorType(17), DiagState(36), "LeadingPrecisionRangeError" },
        { QRSqlErrorType(18), DiagState(36), "FractionalPrecisionRangeError" },
        { QR_ERR_COMP_BIN_TYPES_NOT_SUPPORTED, DiagState(37), "CompareBinaryTypesNotSupported" },
        { QR_ERR_INCOMP_ARG_TYPE_FOR_SCALAR_FN, DiagState(37), "IncompatibleArgTypeForScalarFn" },
        { QR_ERR_INCOMP_COLLS, DiagState(37), "IncompatibleCollations" },
        { QRSqlErrorType(22), DiagState(37), "IncompatibleTypeInPredicate" },
        { QR_ERR_LIKE_PRED_NEEDS_CHAR_TYPE, DiagState(37), "LikePredicateRequiresCharTypes" },
        { QR_ERR_INCOMP_TYPE_FOR_INSERT, DiagState(37), "IncompatibleInsertType" },
        { QR_ERR_LOB_IN_GROUP_BY_OR_ORDER_BY, DiagState(37), "LOBInOrderByOrGroupBy" },
        { QR_ERR_SCALAR_FN_LITERAL_ERROR, DiagState(37), "ScalarFnLiteralConvError" },
        { QR_ERR_SCALAR_FN_INTEGER_LITERAL_ERROR, DiagState(37), "ScalarFnIntegerLiteralConvError" },
        { QR_ERR_INVALID_ESC_CHAR, DiagState(38), "InvalidEscapeChar" },
        { QR_ERR_INVALID_ESC_SQNCE, DiagState(39), "InvalidEscapeSequence" },
        { QR_ERR_AGGR_FN_ALIAS_IN_PIVOT, DiagState(55), "AggrFunctionAliasInPivot" },
        { QR_ERR_AGGR_FN_AND_SQ_IN_GROUP_BY, DiagState(55), "AggrFnAndSubQueryInGroupBy" },
        { QR_ERR_AGGR_FN_IN_ON, DiagState(55), "AggrFunctionInOn" },
        { QR_ERR_AGGR_FN_IN_WHERE, DiagState(55), "AggrFunctionInWhere" },
        { QR_ERR_AGGR_FN_NOT_IN_SELLIST_HAVING, DiagState(55), "AggrFunctionNotInSelListOrHaving" },
        { QR_ERR_DUPLICATED_COL_NAME, DiagState(55), "DuplicatedColumnName" },
        { QR_ERR_DUPLICATED_UPDATE_COL_NAME, DiagState(55), "DuplicatedUpdateColumnName" },
        { QR_ERR_DYN_PARAM_NOT_ALLOWED, DiagState(55), "DynParamNotAllowed" },
        { QR_ERR_EXPR_IN_GROUP_BY_NOT_ROW_BASED, DiagState(55), "ExprInGroupByNotRowBased" },
        { QRSqlErrorType(39), DiagState(55), "IfCondInNonSelectList" },
        { QR_ERR_INCOMP_BINARY_OPERAND_TYPES, DiagState(55), "IncompatibleBinaryOperandTypes" },
        { QRSqlErrorType(41), DiagState(55), "IncompatibleUnionColumnTypes" },
        { QRSqlErrorType(42), DiagState(55), "IncompatibleExceptColumnTypes" },
        { QRSqlErrorType(43), DiagState(55), "IncompatibleIntersectColumnTypes" },
        { QR_ERR_INCOMP_COL_TYPE_FOR_SET, DiagState(55), "IncompatibleSetColumnTypes" },
        { QRSqlErrorType(45), DiagState(55), "IncompatibleCaseResultTypes" },
        { QR_ERR_INCOMP_COLUMN_TYPES, DiagState(55), "IncompatibleColumnTypes" },
        { QRSqlErrorType(47), DiagState(55), "InvalidCollationName" },
        { QR_ERR_INVALID_COL_PREFIX, DiagState(55), "InvalidColumnPrefix" },
        { QR_ERR_INVALID_EXTRACT_TYPE, DiagState(55), "InvalidExtractType" },
        { QR_ERR_INVALID_OPERAND_TYPE_FOR_SET_FN, DiagState(55), "InvalidOperandTypeForSetFn" },
        { QR_ERR_INVALID_ORDER_BY_EXPR, DiagState(55), "InvalidOrderByExpression" },
        { QR_ERR_INVALID_ORDER_BY_COLUMN, DiagState(55), "InvalidOrderByColumn" },
        { QRSqlErrorType(53), DiagState(55), "ConstantOrderByExpression" },
        { QR_ERR_INVALID_SECOND_ARG_FOR_CONVERT, DiagState(55), "InvalidSecondArgForConvertFn" },
        { QR_ERR_INVALID_SECOND_ARG_FOR_CAST, DiagState(55), "InvalidSecondArgForCastFn" },
        { QR_ERR_INVALID_TYPE_PARAM_FOR_CAST_OR_CONVERT, DiagState(55), "InvalidTypeParamForCastOrConvert" },
        { QR_ERR_INVALID_FIRST_ARG_FOR_TSADD, DiagState(55), "InvalidFirstArgForTSAddFn" },
        { QR_ERR_INVALID_FIRST_ARG_FOR_TSDIFF, DiagState(55), "InvalidFirstArgForTSDiffFn" },
        { QR_ERR_INVALID_ARG_FOR_SOUNDEX, DiagState(55), "InvalidArgForSoundExFn" },
        { QR_ERR_INVALID_SCALAR_FN_ARG_COUNT, DiagState(55), "InvalidScalarFnArgCount" },
        { QR_ERR_INVALID_SCALAR_FN_NAME, DiagState(55), "InvalidScalarFnName" },
        { QR_ERR_INVALID_ARITH_TYPE, DiagState(55), "InvalidArithmeticOperandType" },
        { QR_ERR_INVALID_BINARY_ARITH_TYPE, DiagState(55), "InvalidBinaryArithmeticOperandType" },
        { QRSqlErrorType(64), DiagState(55), "InvalidValueInValueList" },
        { QR_ERR_INVALID_VALUE_FOR_TOP, DiagState(55), "InvalidValueForTopN" },
        { QR_ERR_INVALID_VALUE_FOR_TOP_PERCENT, DiagState(55), "InvalidValueForTopPercent" },
        { QRSqlErrorType(67), DiagState(55), "MissingGroupBy" },
        { QR_ERR_MULTI_COLS_IN_AGGR_FN, DiagState(55), "MultiColumnsInAggrFn" },
        { QR_ERR_MULTI_EXPR_IN_SUB_QUERY, DiagState(55), "MultiExprsInSubQuery" },
        { QR_ERR_NESTED_AGGR_FN_NOT_ALLOWED, DiagState(55), "NestedAggrFunctionNotAllowed" },
        { QR_ERR_NO_COL_NAME_SPECIFIED, DiagState(55), "NoColumnNameSpecified" },
        { QR_ERR_NO_COL_NAME_SPECIFIED_RELATION_NAME_UNKNOWN, DiagState(55), "NoColumnNameSpecifiedRelationNameUnknown" },
        { QR_ERR_NO_MERGE_OPERATION_SPECIFIED, DiagState(55), "NoMergeOperationSpecified" },
        { QR_ERR_NON_GROUPING_COL, DiagState(55), "NonGroupingColInSelList" },
        { QR_ERR_NON_UNIQUE_COL_REF, DiagState(55), "NonUniqueColRef" },
        { QR_ERR_ORDER_BY_EXPR_NOT_IN_SEL_DIST, DiagState(55), "OrderByExprNotInSelectDistinct" },
        { QR_ERR_ORDER_BY_EXPR_NOT_IN_SEL_LIST, DiagState(55), "OrderByExprNotInSelectList" },
        { QR_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE, DiagState(55), "OrderByPositionNumberOutOfRange" },
        { QR_ERR_GROUP_BY_POS_NUM_OUT_OF_RANGE, DiagState(55), "GroupByPositionNumberOutOfRange" },
        { QR_ERR_GROUP_BY_POS_NUM_WITH_STAR, DiagState(55), "GroupByPositionNumberWithStar" },
        { QR_ERR_ORDER_BY_IN_SUBQUERY_WITHOUT_TOP, DiagState(55), "OrderByInSubQueryWithoutTop" },
        { QR_ERR_ROW_CONSTRUCTOR_NOT_SUPPORTED, DiagState(55), "RowConstructorNotSupported" },
        { QRSqlErrorType(83), DiagState(55), "SetFnInIFCond" },
        { QRSqlErrorType(84), DiagState(55), "SubQueryInIFCond" },
        { QR_ERR_TABLE_OR_COR_NAME_NOT_UNIQUE, DiagState(55), "TableOrCorNameNotUnique" },
        { QR_ERR_CTE_NOT_UNIQUE_IN_WITH_CLAUSE, DiagState(55), "CteNameNotUniqueWithinWithClause" },
        { QR_ERR_TABLE_REF_MATCHES_MULT_CTES, DiagState(55), "TableRefMatchesMultipleCtes" },
        { QR_ERR_RECURSIVE_WITH_CLAUSE_NOT_SUPP, DiagState(55), "RecursiveWithClauseNotSupported" },
        { QR_ERR_SEARCH_OR_CYCLE_WITHOUT_REC, DiagState(55), "SearchOrCycleClauseWithoutRecursive" },
        { QR_ERR_DML_ON_CTE_NOT_SUPP, DiagState(55), "DmlOnCteNotSupported" },
        { QR_ERR_MAX_BINARY_LITERAL_LEN_EXCEEDED, DiagState(55), "MaxBinaryLiteralLenExceeded" },
        { QR_ERR_MAX_CHAR_LITERAL_LEN_EXCEEDED, DiagState(55), "MaxCharLiteralLenExceeded" },
        { QR_ERR_MAX_INDEX_SIZE_EXCEEDED, DiagState(55), "MaxIndexSizeExceeded" },
        { QR_ERR_MAX_ROW_SIZE_EXCEEDED, DiagState(55), "MaxRowSizeExceeded" },
        { QR_ERR_MAX_STATEMENT_LEN_EXCEEDED, DiagState(55), "MaxStatementLenExceeded" },
        { QR_ERR_MAX_CATALOG_NAME_LEN_EXCEEDED, DiagState(55), "MaxCatalogNameLenExceeded" },
        { QR_ERR_MAX_COLUMN_NAME_LEN_EXCEEDED, DiagState(55), "MaxColumnNameLenExceeded" },
        { QR_ERR_MAX_COLUMNS_IN_GROUP_BY_EXCEEDED, DiagState(55), "MaxColumnsInGroupByExceeded" },
        { QR_ERR_MAX_COLUMNS_IN_INDEX_EXCEEDED, DiagState(55), "MaxColumnsInIndexExceeded" },
        { QR_ERR_MAX_COLUMNS_IN_ORDER_BY_EXCEEDED, DiagState(55), "MaxColumnsInOrderByExceeded" },
        { QR_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED, DiagState(55), "MaxColumnsInSelectExceeded" },
        { QR_ERR_MAX_COLUMNS_IN_TABLE_EXCEEDED, DiagState(55), "MaxColumnsInTableExceeded" },
        { QR_ERR_MAX_CURSOR_NAME_LEN_EXCEEDED, DiagState(55), "MaxCursorNameLenExceeded" },
        { QR_ERR_MAX_IDENTIFIER_LEN_EXCEEDED, DiagState(55), "MaxIdentifierLenExceeded" },
        { QR_ERR_MAX_PROCEDURE_NAME_LEN_EXCEEDED, DiagState(55), "MaxProcedureNameLenExceeded" },
        { QR_ERR_MAX_SCHEMA_NAME_LEN_EXCEEDED, DiagState(55), "MaxSchemaNameLenExceeded" },
        { QR_ERR_MAX_TABLE_NAME_LEN_EXCEEDED, DiagState(55), "MaxTableNameLenExceeded" },
        { QR_ERR_MAX_TABLES_IN_SELECT_EXCEEDED, DiagState(55), "MaxTablesInSelectExceeded" },
        { QR_ERR_MAX_USER_NAME_LEN_EXCEEDED, DiagState(55), "MaxUserNameLenExceeded" },
        { QR_ERR_RESERVED_KEYWORD_USED, DiagState(55), "ReservedKeywordUsed" },
        { QR_ERR_INVALID_SQL_TYPE_SPECIFIED, DiagState(55), "InvalidSqlDataTypeSpecified" },
        { QR_ERR_INVALID_NUM_COLUMNS_SET, DiagState(55), "InvalidNumberColumnsSet" },
        { QR_ERR_DRIVER_READ_ONLY, DiagState(55), "InvalidOpDriverReadOnly" },
        { QR_ERR_DUPLICATE_INSERT_COLUMN, DiagState(55), "DuplicateInsertColumn" },
        { QRSqlErrorType(115), DiagState(55), "TopAndLimit" },
        { QR_ERR_COR_SPEC_NON_UNIQUE_COLUMNS, DiagState(55), "CorrelationSpecNonUniqueColumns" },
        { QR_ERR_COR_SPEC_INVALID_NUM_COLUMNS, DiagState(55), "CorrelationSpecInvalidNumColumns" },
        { QR_ERR_INVALID_SET_FN, DiagState(55), "InvalidSetFn" },
        { QR_ERR_CUSTOM_SET_FN_UNSUPP, DiagState(55), "CustomSetFnNotSupported" },
        { QR_ERR_ODD_NUM_HEXDIGITS, DiagState(55), "OddNumberHexDigitsNotSupported" },
        { QR_ERR_AS_CLAUSE_INVALID_NUM_COLUMNS, DiagState(55), "AsClauseColumnListInvalidNumColumns" },
        { QR_ERR_TABLE_VALUE_CONSTRUCTOR_ROWS_INCONSISTENT_CARDINALITY, DiagState(55), "TableValueConstructorRowsInconsistentCardinality" },
        { QR_ERR_TABLE_OR_VIEW_ALREADY_EXISTS, DiagState(56), "TableOrViewAlreadyExists" },
        { QR_ERR_TABLE_OR_VIEW_NOT_FOUND, DiagState(57), "TableOrViewNotFound" },
        { QR_ERR_INDEX_ALREADY_EXISTS, DiagState(58), "IndexAlreadyExists" },
        { QR_ERR_INDEX_NOT_FOUND, DiagState(59), "IndexNotFound" },
        { QR_ERR_COLUMN_NOT_FOUND, DiagState(61), "ColumnNotFound" },
        { QR_ERR_COLUMN_NOT_REFER_TO_UNPIVOT_OPERAND, DiagState(61), "ColumnNotReferToUnpivotOperand" },
        { QR_ERR_MULTI_PART_COL_NOT_BOUND, DiagState(61), "MultiPartColNameNotBound" },
        { QR_ERR_REC_INVALID_COLUMNS, DiagState(61), "RECInvalidColumns" },
        { QR_ERR_STORED_PROCEDURE_NOT_FOUND, DiagState(55), "StoredProcedureNotFound" },
        { QR_ERR_DUPLICATE_PARAM_INDEX, DiagState(63), "DuplicateParameterIndex" },
        { QR_ERR_INVALID_PARAM_INDEX, DiagState(63), "InvalidParameterIndex" },
        { QR_ERR_INVALID_RETURN_VALUE_INDEX, DiagState(63), "InvalidReturnValueIndex" },
        { QR_ERR_INVALID_NUM_PROCEDURE_PARAMS, DiagState(63), "InvalidNumberProcedureParameters" },
        { QR_ERR_INVALID_NUM_RESULT_SETS, DiagState(63), "InvalidNumberStoredProcedureResults" },
        { QR_ERR_INVALID_DEFAULT_PARAM, DiagState(63), "InvalidDefaultParam" },
        { QRSqlErrorType(138), DiagState(63), "CannotRetrieveDefaultParam" },
        { QR_ERR_PARAM_HAS_NO_DEFAULT, DiagState(63), "DefaultSpecForNonDefaultParam" },
        { QR_ERR_TOP_PERCENT_CANT_GET_ROWCOUNT, DiagState(101), "TopPercentCantComputeRowCount" },
        { QR_ERR_CANT_PUSH_FIXED_IN_PARTS, DiagState(63), "CantPushFixedLengthDataInParts" },
        { QR_ERR_PUSHED_PARAM_DATA_TOO_LARGE, DiagState(63), "PushedParamDataTooLarge" },
        { QR_ERR_INVALID_PUSHED_PARAM_CONVERSION, DiagState(63), "InvalidPushedParamConversion" },
        { QR_ERR_INVALID_DATAENGINE_PROP, DiagState(63), "InvalidDataEngineProp" },
        { QRSqlErrorType(145), DiagState(63), "CannotCreateCollator" },
        { QR_ERR_INVALID_NUM_TYPE_PARAMS, DiagState(63), "InvalidNumberTypeParameters" },
        { QR_ERR_CANNOT_QUERY_PARAMETER_VALUE_DURING_PASSDOWN, DiagState(63), "CannotQueryParameterValueDuringPassdown" },
        { QR_ERR_CANNOT_CREATE_TABLE, DiagState(63), "CannotCreateTable" },
        { QR_ERR_INVALID_SQL_TYPE, DiagState(66), "InvalidSqlDataType" },
        { QR_ERR_INVALID_OUTPUT_PARAM, DiagState(95), "InvalidOutputParameter" },
        { QR_ERR_CATALOG_NOT_SUPPORTED, DiagState(101), "CatalogNotSupported" },
        { QR_ERR_SCHEMA_NOT_SUPPORTED, DiagState(101), "SchemaNotSupported" },
        { QR_ERR_CREATE_INDEX_NOT_SUPPORTED, DiagState(101), "CreateIndexNotSupported" },
        { QR_ERR_CREATE_TABLE_NOT_SUPPORTED, DiagState(101), "CreateTableNotSupported" },
        { QR_ERR_DROP_INDEX_NOT_SUPPORTED, DiagState(101), "DropIndexNotSupported" },
        { QR_ERR_DROP_TABLE_NOT_SUPPORTED, DiagState(101), "DropTableNotSupported" },
        { QR_ERR_TABLE_CONSTRAINTS_NOT_SUPPORTED, DiagState(101), "TableConstraintNotSupported" },
        { QR_ERR_OPT_FEAT_NOT_IMPL, DiagState(101), "FeatureNotSupported" },
        { QR_ERR_REC_DELETE_NOT_SUPPORTED, DiagState(101), "RECDeleteNotSupported" },
        { QR_ERR_REC_UPDATE_NOT_SUPPORTED, DiagState(101), "RECUpdateNotSupported" },
        { QR_ERR_REC_SINGLE_VALUE_INSERT_NOT_SUPPORTED, DiagState(101), "RECSingleValueInsertNotSupported" },
        { QR_ERR_REC_MULTI_VALUE_INSERT_NOT_SUPPORTED, DiagState(101), "RECMultipleValueInsertNotSupported" },
        { QR_ERR_REC_INSERT_SELECT_NOT_SUPPORTED, DiagState(101), "RECInsertSelectNotSupported" },
        { QRSqlErrorType(164), DiagState(55), "UPSERTValueExpressionReferencesTable" },
        { QR_ERR_HASHMAP_FILE_CORRUPTED, DiagState(63), "HashmapFileCorrupted" },
        { QR_ERR_INVALID_ALLOCATION_HANDLE, DiagState(63), "InvalidAllocationHandle" },
        { QR_ERR_HASHAGG_INSUFFICIENT_MEMORY, DiagState(64), "HashAggInsufficientMemory" },
        { QR_ERR_DEFAULT_FOR_PARAM_WITHOUT_DEFAULT, DiagState(20), "DefaultParamWithoutDefault" },    };

    static_assert(std::size(s_sqlErrorTable) == QR_ERR_MAX + 1, "one row per error type");
}

QRSqlError::QRSqlError(QRSqlErrorType in_sqlErrType) :
    m_diagState(Support::DIAG_INVALID),
    m_rowNumber(-1),
    m_columnNumber(-1)
{
    Init(in_sqlErrType);
}

QRSqlError::QRSqlError(QRSqlErrorType in_sqlErrType, quarn_signed_native in_rowNumber, quarn_int32 in_columnNumber) :
    m_diagState(Support::DIAG_INVALID),
    m_rowNumber(in_rowNumber),
    m_columnNumber(in_columnNumber)
{
    Init(in_sqlErrType);
}

const QRSqlErrorRecord& QRSqlError::GetRecord(QRSqlErrorType in_sqlErrType)
{
    QUARN_ASSERT(in_sqlErrType >= QR_ERR_MIN);
    QUARN_ASSERT(in_sqlErrType <= QR_ERR_MAX);
    const QRSqlErrorRecord& rec = s_sqlErrorTable[in_sqlErrType];
    // A table out of order would give every later type the wrong text.
    QUARN_ASSERT(rec.m_sqlErrType == in_sqlErrType);
    return rec;
}

void QRSqlError::Init(QRSqlErrorType in_sqlErrType)
{
    const QRSqlErrorRecord& rec = GetRecord(in_sqlErrType);
    m_diagState = rec.m_diagState;
    m_messageKey = quarn_wstring(rec.m_messageKey);
    QUARN_ASSERT(Support::DIAG_INVALID != m_diagState);
}
}
}
