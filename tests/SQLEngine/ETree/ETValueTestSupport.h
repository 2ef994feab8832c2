// Value-node fixtures for the comparison, literal and conversion tests: the
// type-metadata singleton, a value node that delivers what a test sets and
// counts what is asked of it, and helpers for fixed-size values.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "ETreeTestSupport.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "Support/SingletonWrapperT.h"
#include "Support/ThreadSafeSharedObject.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

namespace QuarnETreeTest
{
    /// Installs the process type-metadata factory for the test when none is set.
    class TypeFactoryFixture : public ::testing::Test
    {
    protected:
        TypeFactoryFixture()
        {
            if (!Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::HasInstance())
            {
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::SetInstance(
                    new Support::SqlTypeMetadataFactory(Support::ENC_UTF8, Support::ENC_UTF16_LE));
                m_installed = true;
            }
        }

        ~TypeFactoryFixture() override
        {
            if (m_installed)
            {
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::DeleteInstance();
            }
        }

        static Support::AutoPtr<Support::SqlTypeMetadata> Type(quarn_int16 in_type, bool in_unsigned = false)
        {
            return Support::AutoPtr<Support::SqlTypeMetadata>(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    in_type, in_unsigned));
        }

    private:
        bool m_installed = false;
    };

    /// A value node that writes the bytes a test gives it (or NULL) and
    /// counts the calls made on it.
    class ValueFeed : public ETValueExpr
    {
    public:
        template <typename T>
        static Support::SharedPtr<ETValueExpr> Of(const T& in_value, ValueFeed** out_stub = nullptr)
        {
            ValueFeed* stub = new ValueFeed();
            stub->Set(in_value);
            if (out_stub)
            {
                *out_stub = stub;
            }
            return Support::SharedPtr<ETValueExpr>(stub);
        }

        static Support::SharedPtr<ETValueExpr> Null(ValueFeed** out_stub = nullptr)
        {
            ValueFeed* stub = new ValueFeed();
            if (out_stub)
            {
                *out_stub = stub;
            }
            return Support::SharedPtr<ETValueExpr>(stub);
        }

        static Support::SharedPtr<ETValueExpr> Text(const std::string& in_bytes, ValueFeed** out_stub = nullptr,
                                                    ETNodeType in_type = ET_NT_LITERAL)
        {
            ValueFeed* stub = new ValueFeed();
            stub->m_bytes.assign(in_bytes.begin(), in_bytes.end());
            stub->m_isNull = false;
            stub->m_type = in_type;
            if (out_stub)
            {
                *out_stub = stub;
            }
            return Support::SharedPtr<ETValueExpr>(stub);
        }

        template <typename T>
        void Set(const T& in_value)
        {
            m_bytes.assign(reinterpret_cast<const char*>(&in_value), reinterpret_cast<const char*>(&in_value) + sizeof(T));
            m_isNull = false;
        }

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return m_type; }
        quarn_size_t GetChildCount() const override { return m_child ? 1 : 0; }
        ETNode* GetChild(quarn_size_t) const override { return m_child; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ValueFeed"); }
        void Close() override { ++m_closes; }
        bool IsOpen() const override
        {
            ++m_isOpenCalls;
            return m_open;
        }
        bool IsConstant() const override
        {
            ++m_isConstantCalls;
            return m_constant;
        }
        void Reset() override { ++m_resets; }
        void Open() override { ++m_opens; }

        bool RetrieveData(ETDataRequest& io_request) override
        {
            ++m_retrieves;
            Support::SqlData* data = io_request.GetSqlData();
            if (m_isNull)
            {
                data->SetNull(true);
                return false;
            }
            data->SetLength(static_cast<quarn_uint32>(m_bytes.size()));
            // An empty value has no bytes, and memcpy is not given null.
            if (!m_bytes.empty())
            {
                std::memcpy(data->GetBuffer(), m_bytes.data(), m_bytes.size());
            }
            return false;
        }

        std::vector<char> m_bytes;
        bool m_isNull = true;
        /// Literal by default; a test makes it a column or a negation (with a child).
        ETNodeType m_type = ET_NT_LITERAL;
        ETNode* m_child = nullptr;
        bool m_open = true;
        bool m_constant = false;
        int m_opens = 0;
        int m_closes = 0;
        int m_resets = 0;
        int m_retrieves = 0;
        mutable int m_isOpenCalls = 0;
        mutable int m_isConstantCalls = 0;
    };
}
