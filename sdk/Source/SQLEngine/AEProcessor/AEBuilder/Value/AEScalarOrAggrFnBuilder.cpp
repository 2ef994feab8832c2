// AEScalarOrAggrFnBuilder: function calls become the data engine's custom
// functions or the engine's own scalar functions.
#include "SQLEngine/AEBuilder/AEScalarOrAggrFnBuilder.h"

#include "SQLEngine/AETree/Value/AEParameter.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Value/AECastFn.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtCustomScalarFn.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Core/ICustomAggregateFn.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
namespace FnCallBuild
{
    /// The most fraction digits of a second a time or timestamp holds.
    constexpr quarn_int16 QR_MAX_FRACTION_DIGITS = 9;

    // One row of the name table, which GetScalarFnID searches by name.
    struct NameAndId
    {
        // The view points into a string literal, which lives as long as the program, so the row
        // owns no text.
        std::u16string_view m_name;
        QRScalarFnId m_id;
    };

    /// The names of the engine's functions (upper case); the five names with
    /// two forms are listed under their first form.
    constexpr NameAndId s_names[] = {
        {u"ABS", QR_FN_ABS},
        {u"ACOS", QR_FN_ACOS},
        {u"ASCII", QR_FN_ASCII},
        {u"ASIN", QR_FN_ASIN},
        {u"ATAN", QR_FN_ATAN},
        {u"ATAN2", QR_FN_ATAN2},
        {u"CAST", QR_FN_CAST},
        {u"CEILING", QR_FN_CEILING},
        {u"CHAR", QR_FN_CHAR},
        {u"CONCAT", QR_FN_CONCAT},
        {u"CONVERT", QR_FN_CONVERT},
        {u"COS", QR_FN_COS},
        {u"COT", QR_FN_COT},
        {u"CURDATE", QR_FN_CURDATE},
        {u"CURRENT_DATE", QR_FN_CURRENT_DATE},
        {u"CURRENT_TIME", QR_FN_CURRENT_TIME},
        {u"CURRENT_TIMESTAMP", QR_FN_CURRENT_TIMESTAMP},
        {u"CURTIME", QR_FN_CURTIME},
        {u"DATABASE", QR_FN_DATABASE},
        {u"DAYNAME", QR_FN_DAYNAME},
        {u"DAYOFMONTH", QR_FN_DAYOFMONTH},
        {u"DAYOFWEEK", QR_FN_DAYOFWEEK},
        {u"DAYOFYEAR", QR_FN_DAYOFYEAR},
        {u"DEGREES", QR_FN_DEGREES},
        {u"EXP", QR_FN_EXP},
        {u"EXTRACT", QR_FN_EXTRACT},
        {u"FLOOR", QR_FN_FLOOR},
        {u"HOUR", QR_FN_HOUR},
        {u"IFNULL", QR_FN_IFNULL},
        {u"INSERT", QR_FN_INSERT},
        {u"LCASE", QR_FN_LCASE},
        {u"LEFT", QR_FN_LEFT},
        {u"LENGTH", QR_FN_LENGTH},
        {u"LOCATE", QR_FN_LOCATE2},
        {u"LOG", QR_FN_LOG},
        {u"LOG10", QR_FN_LOG10},
        {u"LOWER", QR_FN_LOWER},
        {u"LTRIM", QR_FN_LTRIM},
        {u"MINUTE", QR_FN_MINUTE},
        {u"MOD", QR_FN_MOD},
        {u"MONTH", QR_FN_MONTH},
        {u"MONTHNAME", QR_FN_MONTHNAME},
        {u"NOW", QR_FN_NOW},
        {u"NULL", QR_FN_NULL},
        {u"PI", QR_FN_PI},
        {u"POWER", QR_FN_POWER},
        {u"QUARTER", QR_FN_QUARTER},
        {u"RADIANS", QR_FN_RADIANS},
        {u"RAND", QR_FN_RAND0},
        {u"REPEAT", QR_FN_REPEAT},
        {u"REPLACE", QR_FN_REPLACE},
        {u"RIGHT", QR_FN_RIGHT},
        {u"ROUND", QR_FN_ROUND},
        {u"RTRIM", QR_FN_RTRIM},
        {u"SECOND", QR_FN_SECOND},
        {u"SIGN", QR_FN_SIGN},
        {u"SIN", QR_FN_SIN},
        {u"SOUNDEX", QR_FN_SOUNDEX},
        {u"SPACE", QR_FN_SPACE},
        {u"SQRT", QR_FN_SQRT},
        {u"SUBSTRING", QR_FN_SUBSTRING2},
        {u"TAN", QR_FN_TAN},
        {u"TIMESTAMPADD", QR_FN_TIMESTAMPADD},
        {u"TIMESTAMPDIFF", QR_FN_TIMESTAMPDIFF},
        {u"TRUNCATE", QR_FN_TRUNCATE},
        {u"UCASE", QR_FN_UCASE},
        {u"UPPER", QR_FN_UPPER},
        {u"USER", QR_FN_USER},
        {u"WEEK", QR_FN_WEEK},
        {u"WEEK_ISO", QR_FN_WEEK_ISO},
        {u"YEAR", QR_FN_YEAR},
    };
    // GetScalarFnID uses a binary search, which misses names in an unsorted table; a row added out
    // of order therefore stops the build. A prefix sorts before the longer name, so ATAN stands
    // before ATAN2 and WEEK before WEEK_ISO. Two equal names would pass this check, and the search
    // would find the first.
    static_assert(std::is_sorted(std::begin(s_names), std::end(s_names),
                                 [](const NameAndId& in_left, const NameAndId& in_right) {
                                     return in_left.m_name < in_right.m_name;
                                 }),
                  "the names are searched by halving");

    /// The forms of a two-form name by argument count, in (count, id) pairs.
    struct Forms
    {
        // Must be the id that s_names gives the name, because the lookup finds the row by
        // comparing this field.
        QRScalarFnId m_first;
        quarn_uint32 m_firstCount;
        QRScalarFnId m_second;
        quarn_uint32 m_secondCount;
        // Used only for the text of the argument count error.
        const char16_t* m_name;
    };

    // SUBSTRING with three arguments is first found as QR_FN_SUBSTRING2; that id selects its row
    // here, the count 3 matches the second form, and the result is QR_FN_SUBSTRING3. A name
    // without a row keeps its one id for any argument count.
    const Forms s_forms[] = {
        {QR_FN_CURRENT_TIME, 0, QR_FN_CURRENT_TIME1, 1, u"CURRENT_TIME"},
        {QR_FN_CURRENT_TIMESTAMP, 0, QR_FN_CURRENT_TIMESTAMP1, 1, u"CURRENT_TIMESTAMP"},
        {QR_FN_LOCATE2, 2, QR_FN_LOCATE3, 3, u"LOCATE"},
        {QR_FN_SUBSTRING2, 2, QR_FN_SUBSTRING3, 3, u"SUBSTRING"},
        {QR_FN_RAND0, 0, QR_FN_RAND1, 1, u"RAND"},
    };

    /// The name with its ASCII letters upper-cased: the process locale never
    /// decides (under a Turkish locale "sin" must still be SIN).
    std::u16string FoldAscii(const quarn_wstring& in_name)
    {
        const char16_t* text = in_name.GetConstBuffer();
        // A null buffer becomes an empty string: the pointer and the length are both replaced,
        // since the string constructor must not be given a null pointer.
        std::u16string folded((nullptr == text) ? u"" : text,
                              (nullptr == text) ? 0 : static_cast<size_t>(in_name.GetLength()));
        for (char16_t& c : folded)
        {
            // Only a to z change, for example s (0x73) to S (0x53). Digits, underscores and
            // letters outside ASCII stay as written, so an accented name cannot fold into a table
            // entry.
            if ((c >= u'a') && (c <= u'z'))
            {
                c = static_cast<char16_t>(c - u'a' + u'A');
            }
        }
        return folded;
    }

    // Returns a plain pointer taken from the engine's own handle; the caller borrows it and must
    // not free it.
    DSIExtDataEngineContext* ContextOfScope(const Support::SharedPtr<AEQueryScope>& in_scope)
    {
        QUARN_ASSERT(!in_scope.IsNull() && (nullptr != in_scope->GetDataEngine()));
        return in_scope->GetDataEngine()->GetContext().Get();
    }

    // An argument node for which IsNull holds counts as zero arguments, so callers need no
    // separate test for a call with empty brackets.
    quarn_uint32 ArgumentCountOf(PSParseNode* in_arguments)
    {
        return IsNull(in_arguments) ? 0 : in_arguments->GetChildCount();
    }

    /// A length, precision or scale of CAST and CONVERT: an unsigned
    /// integer literal.
    void CheckNodeContainsPositiveInteger(PSParseNode* in_node, QRScalarFnId in_fnId)
    {
        QUARN_ASSERT((QR_FN_CAST == in_fnId) || (QR_FN_CONVERT == in_fnId));
        QUARN_ASSERT(in_node);
        // Both conditions are needed: the literal must be typed as an unsigned integer, and its
        // text must hold no minus sign. Find gives a negative position when the sign is absent.
        if ((PS_DT_LITERAL == in_node->GetDataType()) && (PS_LITERAL_USINT == in_node->GetLiteralType()) &&
            (in_node->ToString().Find(quarn_wstring(u"-")) < 0))
        {
            return;
        }
        // A sign over a literal reads as written ("-1"), not as the bare sign.
        quarn_wstring text = in_node->ToString();
        if ((PS_DT_PARENT == in_node->GetDataType()) && (1 == in_node->GetChildCount()) &&
            (nullptr != in_node->GetChild(0)) && (PS_DT_LITERAL == in_node->GetChild(0)->GetDataType()))
        {
            text = text + in_node->GetChild(0)->ToString();
        }
        // The message carries the text as written and the name of the function, so the two
        // callers' errors can be told apart.
        QR_THROW(QRSqlErrorException(
            QR_ERR_INVALID_TYPE_PARAM_FOR_CAST_OR_CONVERT,
            QRV_LOCALIZABLE_STRING_VEC2(text, quarn_wstring((QR_FN_CONVERT == in_fnId) ? u"CONVERT" : u"CAST"))));
    }
}

    using namespace FnCallBuild;

    // Finds the id for a name and an argument count. Unknown, null and empty names return
    // QR_FN_NOT_BUILT_IN. An exception is thrown only for a two-form name whose count fits neither
    // form; for other names the count is not checked here.
    QRScalarFnId AEScalarOrAggrFnBuilder::GetScalarFnID(const quarn_wstring& in_name, quarn_uint32 in_argumentCount)
    {
        if (in_name.IsNull() || (0 == in_name.GetLength()))
        {
            return QR_FN_NOT_BUILT_IN;
        }
        const std::u16string folded = FoldAscii(in_name);
        const std::u16string_view key(folded);
        const auto found = std::lower_bound(std::begin(s_names), std::end(s_names), key,
                                            [](const NameAndId& in_entry, std::u16string_view in_key) {
                                                return in_entry.m_name < in_key;
                                            });
        // The search returns the first entry that is not less than the key, which need not be
        // equal to it: SINE lands on SOUNDEX, and a name after YEAR lands on the end. The end must
        // be tested first, because it cannot be dereferenced.
        if ((std::end(s_names) == found) || (key != found->m_name))
        {
            return QR_FN_NOT_BUILT_IN;
        }
        for (const Forms& forms : s_forms)
        {
            if (forms.m_first != found->m_id)
            {
                continue;
            }
            if (forms.m_firstCount == in_argumentCount)
            {
                return forms.m_first;
            }
            if (forms.m_secondCount == in_argumentCount)
            {
                return forms.m_second;
            }
            // The name is known but the count fits neither form, as with LOCATE and one argument,
            // so this is an error and not an unknown function.
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SCALAR_FN_ARG_COUNT,
                                         QRV_LOCALIZABLE_STRING_VEC1(quarn_wstring(forms.m_name))));
        }
        return found->m_id;
    }

    // Decides who supplies the function. A call parsed as a custom aggregate goes only to the
    // engine's aggregates. For other calls the engine's scalar functions are asked first, then its
    // aggregates if there is exactly one argument, and the built-in functions last. A data engine
    // can thus replace a built-in function by offering one of the same name.
    void AEScalarOrAggrFnBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_SCALAR_OR_AGGR_FN == in_node.GetNonTerminalType());
        if ((1 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        DSIExtDataSource* dataEngine = GetQueryScope()->GetDataEngine();
        QUARN_ASSERT(dataEngine);
        PSParseNode* function = in_node.GetChild(0);
        if (PS_NT_CUSTOM_AGGR == function->GetNonTerminalType())
        {
            // The children are the name, the set quantifier and the argument list, which must hold
            // exactly one argument.
            QUARN_ASSERT(3 == function->GetChildCount());
            PSParseNode* arguments = function->GetChild(2);
            QUARN_ASSERT(!IsNull(arguments) && (1 == arguments->GetChildCount()));
            const quarn_wstring name = function->GetChild(0)->ToString();
            const QRSetQuantifier quantifier = AEUtils::GetSetQuantifier(function, 1);
            Support::SharedPtr<ICustomAggregateFn> aggregate = dataEngine->OpenAggregateFunction(name, quantifier, 1);
            // The parser has already settled that this is an aggregate, so a refusal by the engine
            // is an error and the scalar functions are not tried.
            if (aggregate.IsNull())
            {
                QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SET_FN, QRV_LOCALIZABLE_STRING_VEC1(name)));
            }
            BuildCustomAggregateFn(std::move(aggregate), arguments);
            return;
        }
        // A null pointer in either place is a broken tree. A call without arguments still has a
        // second child, one that ArgumentCountOf counts as zero.
        if ((2 != function->GetChildCount()) || (nullptr == function->GetChild(0)) || (nullptr == function->GetChild(1)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        const quarn_wstring name = function->GetChild(0)->ToString();
        PSParseNode* arguments = function->GetChild(1);
        const quarn_uint32 count = ArgumentCountOf(arguments);
        // The count is capped before it is narrowed: 70000 arguments become 65535, while a bare
        // cast would wrap to 4464 and could match a function of that many arguments.
        const quarn_uint16 count16 = static_cast<quarn_uint16>(std::min<quarn_uint32>(count, 0xFFFF));
        Support::SharedPtr<DSIExtCustomScalarFn> scalar = dataEngine->OpenScalarFunction(name, count16);
        if (!scalar.IsNull())
        {
            BuildCustomScalarFn(std::move(scalar), arguments);
            return;
        }
        // This form of the node has no quantifier child, so the aggregate is opened with
        // QR_SQ_ALL.
        if (1 == count)
        {
            Support::SharedPtr<ICustomAggregateFn> aggregate = dataEngine->OpenAggregateFunction(name, QR_SQ_ALL, 1);
            if (!aggregate.IsNull())
            {
                BuildCustomAggregateFn(std::move(aggregate), arguments);
                return;
            }
        }
        // The outer node is passed on, not the function node, because BuildScalarFn unwraps it and
        // checks its shape itself.
        BuildScalarFn(&in_node);
    }

    // Builds a call to one of the engine's own functions. The order matters: the id decides how
    // the arguments are built, the built arguments decide the types, and the parameter markers can
    // take their types only once the node exists. m_nodePtr is set last, so an exception on the
    // way leaves it as it was.
    void AEScalarOrAggrFnBuilder::BuildScalarFn(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && (PS_NT_SCALAR_OR_AGGR_FN == in_node->GetNonTerminalType()));
        if ((1 != in_node->GetChildCount()) || IsNull(in_node->GetChild(0)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* function = in_node->GetChild(0);
        if (2 != function->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* arguments = function->GetChild(1);
        const quarn_wstring name = function->GetChild(0)->ToString();
        quarn_uint32 count = ArgumentCountOf(arguments);
        const QRScalarFnId id = GetScalarFnID(name, count);

        // CAST ... FORMAT: the format literal is no argument.
        quarn_wstring format;
        if ((QR_FN_CAST == id) && (0 < count))
        {
            PSParseNode* last = arguments->GetChild(count - 1);
            if ((PS_DT_LITERAL == last->GetDataType()) && (PS_LITERAL_CAST_FORMAT == last->GetLiteralType()))
            {
                format = last->ToString();
                const quarn_int32 length = format.GetLength();
                // The enclosing quotes are cut: a literal of 6 characters, 'YYYY' with its quotes,
                // becomes Substr(1, 4). A lone quote passes both tests with the same character and
                // would ask for a length of -1, so it is turned into an empty string instead.
                if ((1 <= length) && (u'\'' == format.Char32At(0)) && (u'\'' == format.Char32At(length - 1)))
                {
                    format = (1 == length) ? quarn_wstring(u"") : format.Substr(1, length - 2);
                }
                // Lowering the count makes BuildArguments stop before the format literal. With a
                // value, a type name and a format, the count drops from 3 to 2; left at 3, the
                // format would be checked as a length and refused.
                --count;
            }
        }

        // The list is null when the call has no arguments, so the later uses test it before
        // reading children.
        Support::SharedPtr<AEValueList> built = BuildArguments(arguments, id, count);
        DSIExtDataEngineContext* context = ContextOfScope(GetQueryScope());
        Support::AutoPtr<Support::SqlTypeMetadata> result;
        Support::AutoPtr<DSI::DSIColumnMetadata> column;
        AESqlTypeMetadataList argumentTypes;
        // Throws for an id that has no typing rule, so the node below is made only when its
        // metadata exists.
        AEScalarFnMetadataFactory::MakeNewMetadata(context, name, id, built.Get(), result, column, argumentTypes);
        Support::SharedPtr<AEValueExpr> node;
        if (QR_FN_CAST == id)
        {
            node = Support::SharedPtr<AEValueExpr>(
                new AECastFn(name, id, std::move(result), std::move(column), built, argumentTypes, format));
        }
        else
        {
            node = Support::SharedPtr<AEValueExpr>(
                new AEScalarFn(name, id, std::move(result), std::move(column), built, argumentTypes));
        }
        if (((QR_FN_CAST == id) || (QR_FN_CONVERT == id)) && !built.IsNull() && (0 < built->GetChildCount()) &&
            (AE_NT_VX_PARAMETER == built->GetChild(0)->GetNodeType()))
        {
            // The marker was typed beside the name of the target type, before
            // the conversion was made: what it converts is of the type it is
            // converted to (text as long as a text column, which the
            // conversion cuts).
            // A time or timestamp marker keeps every fraction digit the engine
            // holds: bound as described, a value of more digits than the
            // cast keeps is cut by the cast, not refused by its binding.
            AEParameter* marker = built->GetChild(0)->GetAsValueExpr()->GetAsParameter();
            if (!marker->IsDefaultValueMarker())
            {
                // A copy is altered, so the wider precision goes to the marker and the node's own
                // result type keeps its precision.
                Support::AutoPtr<Support::SqlTypeMetadata> type(node->GetMetadata()->Clone());
                if ((Support::TDW_SQL_TYPE_TIME == type->GetTDWType()) ||
                    (Support::TDW_SQL_TYPE_TIMESTAMP == type->GetTDWType()))
                {
                    type->SetPrecision(QR_MAX_FRACTION_DIGITS);
                }
                marker->TakeTypeOfCounterpart(type.Get());
                node->UpdateMetadata(context);
            }
        }
        else if (!built.IsNull())
        {
            // An argument's marker typed by the other arguments while the list
            // was built (CONCAT(?, 1) by the 1) takes the type the function
            // gives that argument: widening beside a literal belongs to the
            // operands of an operator and the arms of CASE, not to a call.
            bool retyped = false;
            for (quarn_uint32 i = 0; i < built->GetChildCount(); ++i)
            {
                AENode* argument = built->GetChild(i);
                if ((nullptr != argument) && (AE_NT_VX_PARAMETER == argument->GetNodeType()))
                {
                    // The call stands to the left of the || on purpose: with retyped first, the
                    // evaluation would stop after one success and later markers would keep their
                    // old types.
                    retyped = argument->GetAsValueExpr()->GetAsParameter()->TakeArgumentType() || retyped;
                }
            }
            if (retyped)
            {
                // The node's metadata was made from the earlier argument types, so it is worked
                // out again, but only if a marker did change.
                node->UpdateMetadata(context);
            }
        }
        AEScalarFnMetadataFactory::ValidateMetadata(context, name, id, built.Get());
        m_nodePtr = std::move(node);
    }

    // Builds the first in_limit arguments in order, or all of them if there are fewer. A null
    // argument node gives a null list, not an empty one. For CAST and CONVERT, the second argument
    // is treated as a type name and the next two as numbers.
    Support::SharedPtr<AEValueList> AEScalarOrAggrFnBuilder::BuildArguments(PSParseNode* in_arguments, QRScalarFnId in_fnId,
                                                                            quarn_uint32 in_limit)
    {
        if (IsNull(in_arguments))
        {
            return Support::SharedPtr<AEValueList>();
        }
        const quarn_uint32 count = std::min(in_limit, in_arguments->GetChildCount());
        const bool isTypeCall = (QR_FN_CAST == in_fnId) || (QR_FN_CONVERT == in_fnId);
        // Index 0 is the value, 1 the type name, and 2 and 3 the length or precision and the
        // scale. They are checked before any argument is built, so a bad number is reported ahead
        // of an error inside the value.
        if (isTypeCall && (count >= 3))
        {
            CheckNodeContainsPositiveInteger(in_arguments->GetChild(2), in_fnId);
            if (count >= 4)
            {
                CheckNodeContainsPositiveInteger(in_arguments->GetChild(3), in_fnId);
            }
        }
        Support::SharedPtr<AEValueList> list(new AEValueList());
        AEValueExprBuilder builder(GetQueryScope());
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            PSParseNode* argument = in_arguments->GetChild(i);
            if (isTypeCall && (1 == i))
            {
                const PSDataType kind = argument->GetDataType();
                // A bare type name can be parsed as a column reference of four parts, with the
                // name in the last. That part is taken out so that the builder does not look for a
                // column of this name. A literal or an identifier is used as it is, and other
                // shapes are refused.
                if ((PS_DT_PARENT == kind) && (PS_NT_COLUMN_REFERENCE == argument->GetNonTerminalType()) &&
                    (4 == argument->GetChildCount()))
                {
                    argument = argument->GetChild(3);
                }
                else if ((PS_DT_LITERAL != kind) && (PS_DT_IDENTIFIER != kind))
                {
                    QR_THROW(QRSqlErrorException((QR_FN_CONVERT == in_fnId) ? QR_ERR_INVALID_SECOND_ARG_FOR_CONVERT
                                                                            : QR_ERR_INVALID_SECOND_ARG_FOR_CAST));
                }
            }
            list->AddNode(builder.Build(argument));
        }
        // An argument node that is present must yield at least one argument; a call without
        // arguments has already returned above.
        QUARN_ASSERT(0 < list->GetChildCount());
        return list;
    }

    // Wraps a scalar function supplied by the data engine. Passing QR_FN_NOT_BUILT_IN turns off
    // the type name handling, so an engine function called CAST has its arguments built as
    // ordinary values.
    void AEScalarOrAggrFnBuilder::BuildCustomScalarFn(Support::SharedPtr<DSIExtCustomScalarFn> in_fn,
                                                      PSParseNode* in_arguments)
    {
        QUARN_ASSERT(!in_fn.IsNull());
        QUARN_ASSERT(in_arguments);
        Support::SharedPtr<AEValueList> built = BuildArguments(in_arguments, QR_FN_NOT_BUILT_IN, ArgumentCountOf(in_arguments));
        std::vector<Support::SqlTypeMetadata*> types;
        // The list is null for a call without arguments; the function is then told its types with
        // an empty vector.
        for (quarn_uint32 i = 0; !built.IsNull() && (i < built->GetChildCount()); ++i)
        {
            // The pointers are borrowed from the arguments and stay valid because the list is held
            // for the whole method. Their order is the argument order.
            types.push_back(built->GetChild(i)->GetAsValueExpr()->GetMetadata());
        }
        (void)in_fn->UpdateMetadata(types, true);
        // The node is made after UpdateMetadata, so the function already knows its argument types
        // when the node receives it.
        m_nodePtr = Support::SharedPtr<AEValueExpr>(new AECustomScalarFn(std::move(in_fn), built));
    }

    // Wraps an aggregate supplied by the data engine around its single argument. Both ways into
    // this method make sure that there is exactly one.
    void AEScalarOrAggrFnBuilder::BuildCustomAggregateFn(Support::SharedPtr<ICustomAggregateFn> in_fn,
                                                         PSParseNode* in_arguments)
    {
        QUARN_ASSERT(!in_fn.IsNull());
        QUARN_ASSERT(!IsNull(in_arguments) && (1 == in_arguments->GetChildCount()));
        AEValueExprBuilder builder(GetQueryScope());
        Support::SharedPtr<AEValueExpr> argument = builder.Build(in_arguments->GetChild(0));
        // An aggregate or a subquery inside the argument, as in SUM(SUM(x)), is refused before the
        // column references are checked and before the function learns its type.
        if (AESemantics::ContainsAggrFnOrSubQuery(argument.Get()))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_NESTED_AGGR_FN_NOT_ALLOWED));
        }
        // The query scope is handed over as well, since the column references in the argument are
        // checked against it.
        AESemantics::CheckAggrFnColRefs(argument.Get(), GetQueryScope().Get());
        // The type must be read here, while the argument is still held: the last statement moves
        // it into the node and leaves this pointer empty.
        const std::vector<Support::SqlTypeMetadata*> types{argument->GetMetadata()};
        (void)in_fn->UpdateMetadata(types, true);
        m_nodePtr = Support::SharedPtr<AEValueExpr>(new AECustomAggregateFn(std::move(in_fn), std::move(argument)));
    }
}
}
