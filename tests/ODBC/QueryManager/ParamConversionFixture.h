// A converter factory with a few C-to-SQL converters of the tests' own (text
// and 32-bit integers into INTEGER, text as hexadecimal into BINARY, integers
// into text), a listener that keeps what it is told, and values to convert
// into.  The converters are simple on purpose: the tests are about how the
// parameter layer feeds them.
#pragma once

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace ParamConversionTest
{
    using namespace Quarn::Support;

    // Keeps a copy of each posted diagnostic in order of arrival, so a test can look at them after
    // the conversion. Nothing empties the list, so it grows over the life of the listener.
    struct Listener : IWarningListener
    {
        void Post(const PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }
        std::vector<PostedDiagnostic> m_posted;
    };

    /// Counts the converters made, so caching shows.
    inline int g_made = 0;

    // Reads the digits before the dot and reports a lost fraction through its return value, not by
    // throwing: "9.5" stores 9 and returns a fractional truncation. Text that does not begin with
    // a number, such as "x", makes std::stoi throw, and the exception leaves Convert.
    class TextToInt : public ICToSqlConverter
    {
    public:
        Quarn::Support::AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override
        {
            if (in_source.IsNull())
            {
                io_target.SetNull(true);
                return nullptr;
            }
            io_target.SetNull(false);
            // The text is cut by the reported data length, so it need not end in a null character.
            const std::string text(static_cast<const char*>(in_source.GetBufferAtOffset()),
                                   static_cast<size_t>(in_source.GetDataLength()));
            const std::string::size_type dot = text.find('.');
            // Without a dot, npos as the count takes the whole text, so "7" gives 7.
            const quarn_int32 value = std::stoi(text.substr(0, dot));
            std::memcpy(io_target.GetBuffer(), &value, sizeof(value));
            if (std::string::npos != dot)
            {
                return Quarn::Support::MakeAutoPtr<ConversionResult>(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
            }
            return nullptr;
        }
    };

    class IntToInt : public ICToSqlConverter
    {
    public:
        Quarn::Support::AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override
        {
            io_target.SetNull(in_source.IsNull());
            if (!in_source.IsNull())
            {
                // Copying the bytes puts no demand on the alignment of the source, which may lie
                // in a packed row.
                std::memcpy(io_target.GetBuffer(), in_source.GetBufferAtOffset(), 4);
            }
            return nullptr;
        }
    };

    // Each pair of digits becomes one byte: "0aff" sets a length of 2 and writes 0x0A and 0xFF.
    class HexToBinary : public ICToSqlConverter
    {
    public:
        Quarn::Support::AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override
        {
            io_target.SetNull(in_source.IsNull());
            if (in_source.IsNull())
            {
                return nullptr;
            }
            const auto* text = static_cast<const char*>(in_source.GetBufferAtOffset());
            const size_t digits = static_cast<size_t>(in_source.GetDataLength());
            // Checked before the length is set, so a refused text leaves the target's length and
            // bytes as they were.
            if (0 != digits % 2)
            {
                throw std::runtime_error("odd number of digits");
            }
            // The length comes first, and the buffer pointer is fetched only after it, so the
            // bytes go into the buffer that belongs to the new length.
            io_target.SetLength(static_cast<quarn_uint32>(digits / 2));
            auto* out = static_cast<quarn_uint8*>(io_target.GetBuffer());
            for (size_t i = 0; i < digits / 2; ++i)
            {
                out[i] = static_cast<quarn_uint8>(std::stoi(std::string(text + 2 * i, 2), nullptr, 16));
            }
            return nullptr;
        }
    };

    // Writes the decimal digits with their count as the length and no null character: -42 gives
    // three bytes. The column must be wide enough for the text, up to 11 characters for the lowest
    // 32-bit value.
    class IntToText : public ICToSqlConverter
    {
    public:
        Quarn::Support::AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override
        {
            io_target.SetNull(in_source.IsNull());
            if (in_source.IsNull())
            {
                return nullptr;
            }
            quarn_int32 value = 0;
            std::memcpy(&value, in_source.GetBufferAtOffset(), sizeof(value));
            const std::string text = std::to_string(value);
            io_target.SetLength(static_cast<quarn_uint32>(text.size()));
            std::memcpy(io_target.GetBuffer(), text.data(), text.size());
            return nullptr;
        }
    };

    // Both overrides ask Make, so the answer to whether a pair is served cannot differ from what
    // is then created for it.
    class Factory : public SqlConverterFactory
    {
    public:
        bool IsCustomCToSqlPair(const SqlCTypeMetadata* in_source, const SqlTypeMetadata* in_target) override
        {
            // The converter made for this question is owned by the temporary AutoPtr and does not
            // count in g_made.
            return nullptr != AutoPtr<ICToSqlConverter>(Make(in_source->GetCType(), in_target->GetSqlType())).Get();
        }
        AutoPtr<ICToSqlConverter> CreateCustomCToSqlConverter(SqlCData* in_source, SqlData* in_target,
                                                              IWarningListener*) override
        {
            ICToSqlConverter* made = Make(in_source->GetMetadata()->GetCType(), in_target->GetMetadata()->GetSqlType());
            if (nullptr != made)
            {
                // Only converters handed to a caller are counted, so a reused one leaves the
                // number unchanged.
                ++g_made;
            }
            return AutoPtr<ICToSqlConverter>(made);
        }

    private:
        // Returns a new object that the caller must own, or null for a pair it does not serve.
        // Type codes must match exactly: text into SQL_VARBINARY gets a converter, text into
        // SQL_BINARY gets none.
        static ICToSqlConverter* Make(quarn_int16 in_cType, quarn_int16 in_sqlType)
        {
            if ((SQL_C_CHAR == in_cType) && (SQL_INTEGER == in_sqlType))
            {
                return new TextToInt;
            }
            // The default C type of an INTEGER is the 32-bit integer, so SQL_C_DEFAULT takes the
            // same converter.
            if (((SQL_C_SLONG == in_cType) || (SQL_C_DEFAULT == in_cType)) && (SQL_INTEGER == in_sqlType))
            {
                return new IntToInt;
            }
            if ((SQL_C_CHAR == in_cType) && (SQL_VARBINARY == in_sqlType))
            {
                return new HexToBinary;
            }
            if ((SQL_C_SLONG == in_cType) && (SQL_VARCHAR == in_sqlType))
            {
                return new IntToText;
            }
            return nullptr;
        }
    };

    class Fixture : public ::testing::Test
    {
    public:
        static void SetUpTestSuite() { Platform::InitializePlatform(false, DriverType::DRIVER); }
        static void TearDownTestSuite() { Platform::UninitializePlatform(); }

        static std::string Bytes(const SqlData& in_value)
        {
            // Built from the length, so zero bytes inside a binary value are kept.
            return std::string(static_cast<const char*>(in_value.GetBuffer()), in_value.GetLength());
        }

    protected:
        /// An SQL value of the type; a character or binary one of column size in_size.
        AutoPtr<SqlData> Value(quarn_int16 in_sqlType, quarn_uint32 in_size = 0,
                               EncodingType in_encoding = ENC_INVALID)
        {
            // The value is created on a raw pointer to this metadata, so the fixture keeps the
            // metadata until the test ends. Growth of the vector moves the owning pointers, not
            // the objects they point to.
            m_sqlMeta.emplace_back(m_sqlFactory.CreateNewSqlTypeMetadata(in_sqlType));
            SqlTypeMetadata* meta = m_sqlMeta.back().Get();
            if (meta->IsCharacterOrBinaryType())
            {
                meta->SetLengthOrIntervalPrecision(in_size);
            }
            // ENC_INVALID means that the encoding chosen by the metadata factory stays.
            if (ENC_INVALID != in_encoding)
            {
                meta->SetEncoding(in_encoding);
            }
            return m_dataFactory.CreateNewSqlData(meta);
        }
        /// A C value of the type in the encoding (character types).
        SqlCData& CValue(quarn_int16 in_cType, EncodingType in_encoding = ENC_UTF8)
        {
            m_cMeta.emplace_back(m_cFactory.CreateNewSqlCTypeMetadata(in_cType));
            m_cMeta.back()->SetEncoding(in_encoding);
            m_cValues.push_back(Quarn::Support::MakeAutoPtr<SqlCData>(&m_cFactory, m_cMeta.back().Get()));
            // The reference stays good when later calls add values, since the vector holds
            // pointers to the values.
            return *m_cValues.back();
        }
        Listener m_listener;
        Factory m_factory;
        SqlTypeMetadataFactory m_sqlFactory{ENC_UTF8, ENC_UTF16_LE};
        SqlCTypeMetadataFactory m_cFactory;
        SqlDataFactory m_dataFactory;
        std::vector<Quarn::Support::AutoPtr<SqlTypeMetadata>> m_sqlMeta;
        std::vector<Quarn::Support::AutoPtr<SqlCTypeMetadata>> m_cMeta;
        // Declared last and so destroyed first: the C values go before the metadata and the
        // factory whose addresses they were given.
        std::vector<Quarn::Support::AutoPtr<SqlCData>> m_cValues;
    };
}
