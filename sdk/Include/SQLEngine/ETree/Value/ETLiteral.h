// The literal nodes: leaves of the execution tree that parse their text once,
// when built, and deliver the same value on every RetrieveData. ETFixedLiteral
// holds one value of a fixed-size type, ETBinaryLiteral the bytes of a
// hexadecimal literal, ETVariableLiteral the text of a character literal.
// ETLiteralFactory picks the class by the literal's type.
#pragma once

#include <vector>

#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    /// The text's bytes in an encoding of any code-unit width (UTF-8, a
    /// single-byte code page, UTF-16, UTF-32): what a constant text of a
    /// node holds in its result's encoding.
    void ETEncodeText(const quarn_wstring& in_text, Support::EncodingType in_encoding, std::vector<char>& out_bytes);

    class ETLiteral : public ETValueExpr
    {
    public:
        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
        quarn_size_t GetChildCount() const override { return 0; }

        /// A literal has no children: throws the invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;

        void Close() override {}
        bool IsOpen() const override { return true; }
        bool IsConstant() const override { return true; }
        void Reset() override {}
        void Open() override {}
    };

    /// One value of type T, parsed strictly from the text (text that is not
    /// wholly a value of the type throws the parser's error).
    template <typename T>
    class ETFixedLiteral final : public ETLiteral
    {
    public:
        explicit ETFixedLiteral(const quarn_wstring& in_value);

        /// Intervals: the leading precision, and for the forms with seconds
        /// the fractional-seconds precision.
        ETFixedLiteral(const quarn_wstring& in_value, quarn_uint32 in_leadingPrecision,
                       quarn_uint32 in_fractionalPrecision);

        quarn_wstring GetLogString() const override;

        /// Copies the value; the request must hold a value of type T.
        bool RetrieveData(ETDataRequest& io_request) override;

        const T& GetValue() const { return m_value; }

    private:
        T m_value;
    };

    /// The bytes of a hexadecimal literal (an even number of digits).
    class ETBinaryLiteral final : public ETLiteral
    {
    public:
        /// A character that is not a hexadecimal digit throws
        /// "DSIHexToBinaryConversionInvalidCharacterError".
        explicit ETBinaryLiteral(const quarn_wstring& in_value);

        quarn_wstring GetLogString() const override;

        /// The requested piece; an empty literal delivers an empty value.
        bool RetrieveData(ETDataRequest& io_request) override;

    private:
        std::vector<quarn_uint8> m_value;
    };

    /// The text of a character literal; the null string delivers NULL.
    class ETVariableLiteral final : public ETLiteral
    {
    public:
        explicit ETVariableLiteral(const quarn_wstring& in_value);

        quarn_wstring GetLogString() const override;

        /// The requested piece of the text in the request's encoding (encoded
        /// once per encoding asked for).
        bool RetrieveData(ETDataRequest& io_request) override;

    private:
        quarn_wstring m_value;
        std::vector<char> m_encoded;
        Support::EncodingType m_encodedAs;
        bool m_isEncoded = false;
    };

    class ETLiteralFactory
    {
    public:
        /// The literal node for the text and type; null for a type no literal
        /// exists for (BIT among them). Parse errors of the text pass out.
        static Support::AutoPtr<ETLiteral> MakeNewLiteral(const quarn_wstring& in_value,
                                                          const Support::SqlTypeMetadata* in_sqlTypeMetadata);
    };
}
}
