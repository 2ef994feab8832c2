// Operands for the predicate tests: a value whose next answer a test sets
// (text bytes, a fixed-size value or NULL), and a one-column relation of
// scripted rows that counts what its reader asks of it.
#pragma once

#include "ETreeTestSupport.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace QuarnETreeTest
{
    using Bytes = std::optional<std::string>;

    /// The bytes of a fixed-size value.
    template <typename T>
    Bytes ValueBytes(const T& in_value)
    {
        return std::string(reinterpret_cast<const char*>(&in_value), sizeof(T));
    }

    /// A NULL value or cell.
    inline const Bytes NUL;

    inline Bytes Int(int in_value) { return ValueBytes<int>(in_value); }

    /// UTF-16LE bytes of ASCII text.
    inline std::string Wide(const std::string& in_text)
    {
        std::string out;
        for (char c : in_text)
        {
            out += c;
            out += '\0';
        }
        return out;
    }

    /// Writes a value as an operand's RetrieveData does: a NULL only sets the
    /// flag and leaves length and bytes alone.
    inline void PutValue(Support::SqlData* io_data, const Bytes& in_value)
    {
        if (!in_value)
        {
            io_data->SetNull(true);
            return;
        }
        io_data->SetNull(false);
        io_data->SetLength(static_cast<quarn_uint32>(in_value->size()));
        if (!in_value->empty())
        {
            std::memcpy(io_data->GetBuffer(), in_value->data(), in_value->size());
        }
    }

    /// A value operand: each RetrieveData delivers m_value.
    class ScriptedValue : public ETValueExpr
    {
    public:
        explicit ScriptedValue(Bytes in_value = Bytes()) : m_value(std::move(in_value)) {}

        static Support::SharedPtr<ETValueExpr> Make(Bytes in_value, ScriptedValue** out_stub = nullptr)
        {
            ScriptedValue* stub = new ScriptedValue(std::move(in_value));
            if (out_stub)
            {
                *out_stub = stub;
            }
            return Support::SharedPtr<ETValueExpr>(stub);
        }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitLiteral(this); }
        ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ScriptedValue"); }
        void Open() override
        {
            ++m_opens;
            m_open = true;
        }
        void Close() override
        {
            ++m_closes;
            m_open = false;
        }
        bool IsOpen() const override
        {
            ++m_isOpenAsked;
            return m_open;
        }
        void Reset() override { ++m_resets; }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            ++m_retrieves;
            if (m_fails)
            {
                throw std::runtime_error("value failed");
            }
            PutValue(io_request.GetSqlData(), m_value);
            return false;
        }

        Bytes m_value;
        bool m_fails = false;
        bool m_open = false;
        int m_retrieves = 0;
        int m_opens = 0;
        int m_closes = 0;
        int m_resets = 0;
        mutable int m_isOpenAsked = 0;
    };

    /// A one-column relation over scripted rows (a NULL entry is a NULL cell).
    class ScriptedRows : public RelationStub
    {
    public:
        explicit ScriptedRows(std::vector<Bytes> in_rows = {}) : m_rows(std::move(in_rows)) {}
        ~ScriptedRows() override
        {
            if (m_destroyed)
            {
                *m_destroyed = true;
            }
        }

        /// A relation over the rows, handed out as the owning pointer a node takes.
        static Support::AutoPtr<ETRelationalExpr> Make(std::vector<Bytes> in_rows, ScriptedRows** out_stub = nullptr)
        {
            ScriptedRows* stub = new ScriptedRows(std::move(in_rows));
            if (out_stub)
            {
                *out_stub = stub;
            }
            return Support::AutoPtr<ETRelationalExpr>(stub);
        }

        void Open(const Context& in_context) override
        {
            ++m_opens;
            m_open = true;
            m_context = in_context;
        }
        void Close() override
        {
            ++m_closes;
            m_open = false;
            if (m_closeFails)
            {
                throw std::runtime_error("close failed");
            }
        }
        bool IsOpen() const override { return m_open; }
        void Reset() override
        {
            ++m_resets;
            m_position = -1;
        }
        quarn_uint16 GetColumnCount() const override { return 1; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            EXPECT_EQ(0, in_column);
            ++m_retrieves;
            if (m_position == m_failingRow)
            {
                throw std::runtime_error("row failed");
            }
            EXPECT_TRUE(m_position >= 0 && m_position < static_cast<int>(m_rows.size()));
            PutValue(io_request.GetSqlData(), m_rows.at(static_cast<std::size_t>(m_position)));
            return false;
        }

        std::vector<Bytes> m_rows;
        bool* m_destroyed = nullptr;
        int m_position = -1;
        int m_failingRow = -2;
        bool m_closeFails = false;
        bool m_open = false;
        int m_opens = 0;
        int m_closes = 0;
        int m_resets = 0;
        int m_moves = 0;
        int m_retrieves = 0;
        std::vector<ETMoveRequest> m_requests;
        Context m_context;

    protected:
        bool DoMove(const ETMoveRequest& in_request) override
        {
            ++m_moves;
            m_requests.push_back(in_request);
            if (m_position + 1 < static_cast<int>(m_rows.size()))
            {
                ++m_position;
                return true;
            }
            m_position = static_cast<int>(m_rows.size());
            return false;
        }
    };

    /// The process set-up of the predicate tests: the platform (encodings)
    /// and the type-metadata and type-name singletons.
    class PredicateTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            quarn_wstring::GetEmptyString();
            Support::Platform::InitializePlatform(false, Support::DriverType::DRIVER);
        }
        static void TearDownTestSuite() { Support::Platform::UninitializePlatform(); }

        PredicateTest()
        {
            if (!Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::HasInstance())
            {
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::SetInstance(
                    new Support::SqlTypeMetadataFactory(Support::ENC_UTF8, Support::ENC_UTF16_LE));
                m_installedTypes = true;
            }
            if (!Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::HasInstance())
            {
                Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::SetInstance(
                    new Support::SqlDataTypeUtilities());
                m_installedNames = true;
            }
        }

        ~PredicateTest() override
        {
            if (m_installedTypes)
            {
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::DeleteInstance();
            }
            if (m_installedNames)
            {
                Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::DeleteInstance();
            }
        }

        static Support::AutoPtr<Support::SqlTypeMetadata> Type(quarn_int16 in_type, bool in_unsigned = false)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> type(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    in_type));
            if (in_unsigned)
            {
                type->SetUnsigned(true);
            }
            return type;
        }

        /// A type of any code, also one no type exists for.
        static Support::AutoPtr<Support::SqlTypeMetadata> CodeType(quarn_int16 in_code)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_INTEGER);
            type->SetSqlType(in_code);
            return type;
        }

        static Support::AutoPtr<DSI::ICollator> Collator(Support::EncodingType in_encoding)
        {
            return DSI::DSIBinaryCollation::GetInstance()->CreateCollator(in_encoding);
        }

        /// Column metadata with the process-wide BINARY collation.
        DSI::DSIColumnMetadata m_collationMetadata;

    private:
        bool m_installedTypes = false;
        bool m_installedNames = false;
    };
}
