// AEParameter: a dynamic parameter marker, or the marker of a DEFAULT value
// bound to a procedure parameter. Its type is not written in the statement:
// the first request infers it from where the marker stands. At execution the
// result factory binds the current parameter set's input to the node.
#pragma once

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include <memory>
#include <vector>

namespace Quarn
{
namespace Support
{
    class SqlData;
}

namespace SQLEngine
{
    class AEInsert;

    /// The data-engine property that widens inferred character and binary
    /// parameter types to the connection's longest literals ("Y" or "N").
    constexpr quarn_int32 DSIEXT_DATAENGINE_USE_MAX_LITERAL_LENGTHS = 11;

    /// The parameter number of a DEFAULT-value marker.
    constexpr quarn_uint16 AE_DEFAULT_VALUE_MARKER_INDEX = 0xFFFF;

    class AEParameter : public AETerminalExprT<AEValueExpr>
    {
    public:
        /// in_index counts from 1; 0xFFFF only for a DEFAULT-value marker.
        AEParameter(quarn_uint16 in_index, bool in_useDefaultValue, DSIExtDataEngineContext* in_deContext);

        ~AEParameter() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEParameter* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_PARAMETER; }
        quarn_wstring GetLogString() const override;
        bool IsEqual(const AENode* in_another) const override;

        AE_OVERRIDE_DOWNCAST(Parameter)

        /// Infers the type on the first request.
        Support::SqlTypeMetadata* GetMetadata() override;

        /// Replaces the type (the application described the parameter);
        /// the type inferred from the marker's place is kept for a NULL.
        void SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata);
        /// For a marker bound to NULL: the type inferred from its place, as
        /// the NULL keyword there takes the type of what it meets, whatever
        /// type the application bound it with.
        void TakePlaceTypeForNull();
        /// Whether the type is the place's, taken for a NULL.
        bool IsTypedForNull() const { return m_typedForNull; }

        /// Whether the type is the one the application bound the marker
        /// with, rather than one inferred from its place: from then on the
        /// marker is worked out as a literal of that type would be.
        bool IsTypedByBinding() const { return m_typedByBinding; }

        /// Whether a type of the statement was worked out from the value the
        /// marker is bound with (text read as the number it writes): each
        /// execution that binds another value works the types out again.
        bool IsTypedByValue() const { return m_typedByValue; }
        void MarkTypedByValue() { m_typedByValue = true; }

        /// The type the marker's place gave it, kept once a binding replaced
        /// it; null when nothing asked the type.
        const Support::SqlTypeMetadata* GetPlaceType() const
        {
            return (m_typedByBinding || !m_inferredType.IsNull()) ? m_inferredType.Get() : m_typeMetadata.Get();
        }

        /// Whether that type is the one of a value the marker is computed
        /// with (the other operand of arithmetic, another arm of CASE,
        /// COALESCE or a set operation): there the statement works in that
        /// type, so a value bound as text is read as one of it.  Not for a
        /// comparison (text is compared with a number by its value there),
        /// a function's argument, a CAST's operand or a column the value is
        /// assigned to, which take text by their own rules.
        bool IsTypedByNeighbour() const { return m_typedByNeighbour; }

        /// The characters a marker's text is described with where its place
        /// takes text of any length a text column takes (the connection's
        /// text length); 0 when the engine gives none.
        quarn_uint32 GetTextParameterLength() const { return m_textParameterLen; }

        /// Infers the type from the marker's place; only while untyped.
        void InitializeMetadata();

        /// For a function's argument: a number's type taken from a numeric
        /// literal among the other arguments while the call was being built
        /// (the list had no function yet) gives way to the one the function
        /// table gives the argument.
        /// True when the type changed.
        bool TakeArgumentType();

        /// Takes the type of the insert's target column at the position, the
        /// column the marker's value goes to (also once typed otherwise: a
        /// select list's markers are typed before it is the INSERT's source).
        void TakeInsertColumnType(AEInsert* in_insert, quarn_uint32 in_position);

        /// Expires when this node is destroyed; a clone has a lifetime of its own.
        std::weak_ptr<const void> GetLifetime() const { return m_lifetime; }

        /// Takes the type of the value the marker stands for beside another
        /// (the column of the other input of a set operation), as a marker
        /// beside a literal in a comparison does.
        void TakeTypeOfCounterpart(const Support::SqlTypeMetadata* in_type);

        /// The same, then each node of in_between (as DecidingMarker gives
        /// them, the marker's own parent first) works out its type again;
        /// in_besideLiteral when the value is a literal whose kind the marker
        /// takes widest (IsWideningLiteral); in_isArm when the value is
        /// another arm of the marker's CASE, COALESCE or set operation
        /// (IsTypedByNeighbour).
        void TakeTypeOfCounterpart(const Support::SqlTypeMetadata* in_type, const std::vector<AENode*>& in_between,
                                   bool in_besideLiteral = false, bool in_isArm = false);
        /// Whether in_value (renamed or not) is a literal beside which a
        /// marker takes the widest type of the literal's kind: a number,
        /// signed or not, or a timestamp.
        static bool IsWideningLiteral(AENode* in_value);

        /// The place of a numeric type among those a marker may take beside
        /// the arms of a CASE, COALESCE or set operation, widest last:
        /// TINYINT, SMALLINT, INTEGER, BIGINT, DECIMAL and NUMERIC, REAL,
        /// FLOAT and DOUBLE; 0 for any other type. A marker among arms takes
        /// the widest arm's type, so that their order does not decide it.
        static int NumericArmRank(const Support::SqlTypeMetadata* in_type);

        /// The marker whose type alone decides the type of in_value: the
        /// marker itself, renamed, under MAX or MIN, or the only column of a
        /// scalar sub-query made so; null for any other value. out_between
        /// gets the nodes from the marker's parent up to in_value whose types
        /// follow the marker's.
        static AEParameter* DecidingMarker(AENode* in_value, std::vector<AENode*>* out_between = nullptr);

        /// The same walk, ending at the value that decides in_value's type
        /// whatever it is (a literal, a column, a marker); null where a node
        /// on the way decides the type itself (SUM, a sub-query of more
        /// columns).
        static AENode* DecidingValue(AENode* in_value, std::vector<AENode*>* out_between = nullptr);

        quarn_uint16 GetIndex() const { return m_index; }
        bool IsDefaultValueMarker() const { return AE_DEFAULT_VALUE_MARKER_INDEX == m_index; }
        quarn_int32 GetParamType() const { return m_paramType; }
        quarn_int32 GetNullable() const { return m_nullable; }
        bool HasDefault() const { return m_hasDefault; }

        /// The bound input; refused while the tree is offered for passdown.
        Support::SqlData* GetInputData(quarn_int32& out_length) const;
        void SetInputData(Support::SqlData* in_data, quarn_int32 in_length);

        /// Whether the execution bound the marker to NULL: like the NULL
        /// keyword, it then takes the type of what it meets (a CASE's other
        /// results, the other input of a UNION), whatever type it was bound
        /// with. False while prepared.
        bool IsBoundToNull() const { return m_isBoundToNull; }
        void SetBoundToNull(bool in_isNull) { m_isBoundToNull = in_isNull; }

        /// Whether in_value is a NULL that takes any type: the NULL keyword,
        /// or a marker bound to NULL, alone or as DecidingValue finds it
        /// (under MAX, MIN or a scalar sub-query).
        static bool IsTypelessNull(AENode* in_value);

        /// The same for a marker bound to NULL only.
        static bool IsMarkerBoundToNull(AENode* in_value);
        /// The buffer an output, input/output or return-value parameter
        /// receives its value in (borrowed from the parameter source).
        Support::SqlData* GetOutputData() const { return m_outputData; }
        void SetOutputData(Support::SqlData* in_data) { m_outputData = in_data; }
        quarn_int32 GetSourceValue() const { return m_sourceValue; }
        void SetSourceValue(quarn_int32 in_value) { m_sourceValue = in_value; }

        bool UseDefaultValue() const;
        void SetUseDefaultValue(bool in_useDefaultValue) { m_useDefaultValue = in_useDefaultValue; }

        bool IsVariable() const { return m_isVariable; }
        void SetIsVariable(bool in_isVariable) { m_isVariable = in_isVariable; }

        /// The type of an INSERT value's target column.
        Support::SqlTypeMetadata* InitializeInsertParameter();

        /// A type found in the surroundings of in_previousNode, a child of
        /// in_currentNode; null when there is none.
        Support::SqlTypeMetadata* GetSiblingMetadata(AENode* in_currentNode, AENode* in_previousNode);

    private:
        AEParameter(const AEParameter& in_other);

        /// Takes the type of in_source with the given length and octet length.
        void AdoptType(const Support::SqlTypeMetadata* in_source, quarn_uint32 in_length, quarn_uint32 in_octetLength,
                       bool in_widen);
        void AdoptNewType(quarn_int16 in_sqlType, bool in_isUnsigned);
        /// The type of in_node, a value the marker's place sets beside it;
        /// notes whether that value is a numeric literal.
        Support::SqlTypeMetadata* NeighbourType(AENode* in_node);
        /// A marker typed by a numeric or timestamp literal takes the widest
        /// type of the literal's kind, as one beside a character literal
        /// takes a long text: BIGINT beside an integer, DOUBLE beside an
        /// approximate number, beside a decimal a DECIMAL of the engine's
        /// most digits with a scale at least the literal's and a decimal
        /// column's, beside a timestamp one of nine fraction digits.
        void WidenBesideLiteral();
        bool InferFromArgumentList(AENode* in_list, AENode* in_owner);
        void InferFromProcedure(AENode* in_list, AEProcedure* in_procedure);
        Support::SqlTypeMetadata* SiblingInValueList(AENode* in_list, AENode* in_previousNode);
        Support::SqlTypeMetadata* ArithmeticOperandType(AENode* in_operation, AENode* in_previousNode,
                                                        Support::SqlTypeMetadata* in_other);
        Support::SqlTypeMetadata* NullTestedValueType(AENode* in_nullTest);
        Support::SqlTypeMetadata* SearchedCaseResult(AENode* in_case);
        Support::SqlTypeMetadata* SimpleWhenClauseSibling(AENode* in_clause, AENode* in_previousNode);
        Support::SqlTypeMetadata* SimpleCaseSibling(AENode* in_case, AENode* in_previousNode);

        quarn_int32 m_paramType = 1;
        Support::SqlData* m_inputData = nullptr;
        Support::SqlData* m_outputData = nullptr;
        quarn_int32 m_sourceValue = 0;
        quarn_uint16 m_index;
        quarn_int32 m_inputLength = 0;
        quarn_uint32 m_maxCharLiteralLen = 0;
        quarn_uint32 m_maxBinaryLiteralLen = 0;
        /// The least size of a marker typed by a character value, from the
        /// data engine (0: that value's own).
        quarn_uint32 m_textParameterLen = 0;
        /// The least scale of a marker typed by a decimal literal, from the
        /// data engine.
        quarn_int16 m_decimalParameterScale = 0;
        /// Whether the value the marker last took its type from is a
        /// literal it widens (IsWideningLiteral); only while inferring.
        bool m_besideNumericLiteral = false;
        quarn_int32 m_nullable = 1;
        bool m_hasDefault = false;
        bool m_useDefaultValue;
        bool m_isVariable = false;
        bool m_useMaxLiteralLengths = false;
        bool m_typedByBinding = false;
        bool m_isBoundToNull = false;
        bool m_typedForNull = false;
        bool m_typedByValue = false;
        bool m_typedByNeighbour = false;
        /// Whether a numeric literal of a list that had no owner yet gave the type.
        bool m_typedBesideArgument = false;
        /// The type inferred from the marker's place, once a binding replaced it.
        Support::AutoPtr<Support::SqlTypeMetadata> m_inferredType;
        /// A type the marker's place asks for that no operand has (an
        /// integer beside a date, for instance); only while inferring.
        Support::AutoPtr<Support::SqlTypeMetadata> m_placeType;
        /// What the statement's list of markers watches (a rewrite may drop
        /// a registered node); never copied.
        std::shared_ptr<const char> m_lifetime = std::make_shared<const char>('\0');
    };
}
}
