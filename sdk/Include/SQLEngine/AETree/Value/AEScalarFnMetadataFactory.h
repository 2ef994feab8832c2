// AEScalarFnMetadataFactory: what a call of a built-in scalar function
// returns and in which types it takes its arguments, decided from the
// function id and the argument expressions before anything runs; and the
// checks of a call's arguments: their count, their types against what the
// data engine converts, literal values, and the domains of the numeric
// functions. The domain rules also have run-time forms that the function
// nodes of the execution tree call for every row's values.
#pragma once

#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "SQLEngine/Core/QRUtils.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
}

namespace Support
{
    struct TDWExactNumericType;
}

namespace SQLEngine
{
    class AEValueList;
    class DSIExtDataEngineContext;

    /// The classes of argument types: an argument belongs to a class when the
    /// data engine converts its type into one of the class's targets.
    enum ArgTypeClass : quarn_int32
    {
        ARG_CHAR = 0,
        ARG_NUMERIC = 1,
        ARG_FLOAT = 2,
        ARG_INTEGER = 3,
        ARG_DATE = 4,
        ARG_TIME = 5,
        ARG_DATETIME = 6,
        ARG_INTERVAL = 7,
        ARG_LENGTH = 8,
        ARG_ANY = 9
    };

    class AEScalarFnMetadataFactory
    {
    public:
        /// Fills the three outputs, which must come in empty. The column
        /// description may stay empty; the argument types may be fewer than
        /// the arguments (CAST and CONVERT list two).
        static void MakeNewMetadata(DSIExtDataEngineContext* in_context,
                                    const quarn_wstring& in_fnName,
                                    QRScalarFnId in_fnId,
                                    AEValueList* in_arguments,
                                    Support::AutoPtr<Support::SqlTypeMetadata>& out_scalarMetadata,
                                    Support::AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata,
                                    AESqlTypeMetadataList& out_argsMetadata);

        /// Checks the count, the types and the literal values of the
        /// arguments; returns normally or raises the first failure.
        static void ValidateMetadata(DSIExtDataEngineContext* in_context,
                                     const quarn_wstring& in_fnName,
                                     QRScalarFnId in_fnId,
                                     AEValueList* in_arguments);

        /// Whether argument in_position (from 0) of the call is one whose
        /// literal must read as an integer (the count of REPEAT, the digits
        /// of ROUND): a marker there must hold one when the statement runs.
        static bool TakesIntegerLiteral(DSIExtDataEngineContext* in_context, QRScalarFnId in_fnId,
                                        AEValueList* in_arguments, quarn_uint32 in_position);

        // The domain rules on values (IEEE doubles: NaN passes every rule but
        // POWER's whole-exponent test). They allocate nothing unless they throw.
        static void ValidateACosArgs(double in_value);
        static void ValidateASinArgs(double in_value);
        static void ValidateATan2Args(double in_y, double in_x);
        static void ValidateCotArgs(double in_value);
        static void ValidateLogArgs(double in_value);
        static void ValidateLog10Args(double in_value);
        static void ValidateSqrtArgs(double in_value);
        static void ValidatePowerArgs(double in_base, double in_exponent);
        static void ValidatePowerArgs(double in_base, quarn_int32 in_exponent);
        static void ValidateModArgs(double in_divisor);
        static void ValidateModArgs(const Support::TDWExactNumericType& in_divisor);

    private:
        explicit AEScalarFnMetadataFactory(DSIExtDataEngineContext* in_context) : m_context(in_context) {}

        using TypePtr = Support::AutoPtr<Support::SqlTypeMetadata>;
        using ColumnPtr = Support::AutoPtr<DSI::DSIColumnMetadata>;

        // ---- result metadata ----
        void MakeNewMetadata(const quarn_wstring& in_fnName, QRScalarFnId in_fnId, AEValueList* in_arguments,
                             TypePtr& out_scalarMetadata, ColumnPtr& out_columnMetadata,
                             AESqlTypeMetadataList& out_argsMetadata);

        void MakeNewMetadataConcat(AEValueList* in_args, TypePtr& out_result, ColumnPtr& out_column,
                                   AESqlTypeMetadataList& out_args);
        void MakeNewMetadataInsert(AEValueList* in_args, TypePtr& out_result, ColumnPtr& out_column,
                                   AESqlTypeMetadataList& out_args);
        void MakeNewMetadataReplace(AEValueList* in_args, TypePtr& out_result, ColumnPtr& out_column,
                                    AESqlTypeMetadataList& out_args);
        void MakeNewMetadataLocate(AEValueList* in_args, bool in_withStart, TypePtr& out_result,
                                   AESqlTypeMetadataList& out_args);
        void MakeNewMetadataLCase(AEValueList* in_args, const quarn_wstring& in_fnName, TypePtr& out_result,
                                  ColumnPtr& out_column, AESqlTypeMetadataList& out_args);
        /// LTRIM, RTRIM, UCASE, UPPER, LEFT, RIGHT, SUBSTRING and REPEAT: the
        /// result from the first argument, then the integer arguments.
        void MakeNewMetadataFromString(AEValueList* in_args, quarn_uint32 in_count, const quarn_wstring& in_name,
                                       bool in_isRepeat, TypePtr& out_result, ColumnPtr& out_column,
                                       AESqlTypeMetadataList& out_args);
        void MakeNewMetadataSoundex(AEValueList* in_args, TypePtr& out_result, ColumnPtr& out_column,
                                    AESqlTypeMetadataList& out_args);
        void MakeNewMetadataSpace(TypePtr& out_result, ColumnPtr& out_column, AESqlTypeMetadataList& out_args);

        /// ABS, CEILING, FLOOR, ROUND and TRUNCATE: the result of the
        /// argument's type, text and an unbound marker read as exact
        /// numbers; in_carries gives an exact result one more integer digit
        /// (ROUND(9.5, 0) is 10).
        void MakeNewMetadataNumeric(AEValueList* in_args, const quarn_wstring& in_name, bool in_withDigits,
                                    bool in_carries, TypePtr& out_result, AESqlTypeMetadataList& out_args);
        void MakeNewMetadataSign(AEValueList* in_args, TypePtr& out_result, AESqlTypeMetadataList& out_args);
        void MakeNewMetadataMod(AEValueList* in_args, TypePtr& out_result, AESqlTypeMetadataList& out_args);
        void MakeNewMetadataPower(TypePtr& out_result, AESqlTypeMetadataList& out_args);

        void MakeNewMetadataCurrentTime(AEValueList* in_args, quarn_int16 in_sqlType, TypePtr& out_result,
                                        AESqlTypeMetadataList& out_args);
        void MakeNewMetadataDayName(TypePtr& out_result, ColumnPtr& out_column, AESqlTypeMetadataList& out_args);
        void MakeNewMetadataExtract(AEValueList* in_args, TypePtr& out_result, AESqlTypeMetadataList& out_args);
        void MakeNewMetadataTimestampAdd(AEValueList* in_args, TypePtr& out_result, AESqlTypeMetadataList& out_args);
        void MakeNewMetadataTimestampDiff(AEValueList* in_args, TypePtr& out_result, AESqlTypeMetadataList& out_args);

        void MakeNewMetadataCast(AEValueList* in_args, TypePtr& out_result, ColumnPtr& out_column,
                                 AESqlTypeMetadataList& out_args);
        void MakeNewMetadataConvert(AEValueList* in_args, TypePtr& out_result, ColumnPtr& out_column,
                                    AESqlTypeMetadataList& out_args);
        void MakeTargetTypeMetadata(quarn_int16 in_targetType, const quarn_wstring& in_fnName, AEValueList* in_args, TypePtr& out_result,
                                    ColumnPtr& out_column, AESqlTypeMetadataList& out_args);

        void MakeNewMetadataIfNull(AEValueList* in_args, TypePtr& out_result, AESqlTypeMetadataList& out_args);
        void MakeNewMetadataNull(TypePtr& out_result, ColumnPtr& out_column);
        void MakeNewMetadataDatabase(TypePtr& out_result, ColumnPtr& out_column);
        void MakeNewMetadataUser(TypePtr& out_result, ColumnPtr& out_column);

        /// The SQL type code of CAST's type name: the data source's names,
        /// then the SQL keywords, then the ODBC names; 0 for none.
        quarn_int16 LookupCastTypeName(const quarn_wstring& in_name);

        // ---- validation ----
        void ValidateMetadata(const quarn_wstring& in_fnName, QRScalarFnId in_fnId, AEValueList* in_arguments);

        void ValidateArgumentType(QRScalarFnId in_fnId, quarn_int16 in_sqlType, ArgTypeClass in_class,
                                  quarn_uint16 in_argNumber);
        void ValidateIfNull(AEValueList* in_args);
        void ValidateExtract(AEValueList* in_args);
        void ValidatePower(AEValueList* in_args);

        void ValidateACosArgs(AEValueList* in_args);
        void ValidateASinArgs(AEValueList* in_args);
        void ValidateATan2Args(AEValueList* in_args);
        void ValidateCotArgs(AEValueList* in_args);
        void ValidateLogArgs(AEValueList* in_args);
        void ValidateLog10Args(AEValueList* in_args);
        void ValidateSqrtArgs(AEValueList* in_args);
        void ValidateModArgs(AEValueList* in_args);

        void ValidateCast(AEValueList* in_args);
        void ValidateConvert(AEValueList* in_args);
        void ValidateTimestampAdd(AEValueList* in_args);
        void ValidateTimestampDiff(AEValueList* in_args);

        /// Whether data-engine property 17 is "Y" (letter case ignored).
        bool IsPowerExponentFloat() const;

        DSIExtDataEngineContext* m_context;
    };
}
}
