// A procedure of the tests' own: its declared parameters (direction, number,
// default, name, type), one empty result, and whether it returns a value.
#pragma once

#include <sql.h>

#include <vector>

#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/DSIExtParameterMetadata.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace QuarnAETreeTest
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using Quarn::Support::quarn_wstring;

    // Supplies procedure nodes with a procedure whose whole description is set by the test.
    // Declarations answer from their constructor arguments or with fixed values, and the procedure
    // hands them out through a vector of pointers into its own storage. The results object reports
    // a count that tests may change but never has a current result. A test therefore reaches
    // declaration, argument and result-count checks without a data source behind them.
    class TestParameterDeclaration : public DSIExtParameterMetadata
    {
    public:
        TestParameterDeclaration(quarn_int32 in_kind, quarn_uint16 in_number, bool in_hasDefault = false,
                                 const char16_t* in_name = nullptr, quarn_int16 in_type = SQL_VARCHAR)
            : m_kind(in_kind), m_number(in_number), m_hasDefault(in_hasDefault), m_name(in_name), m_type(in_type)
        {
        }

        // Tests expect this 12 back as the length of the VARCHAR parameters.
        quarn_uint32 GetColumnSize() const override { return 12; }
        const quarn_wstring& GetName() const override { return m_name; }
        quarn_int32 GetParameterType() const override { return m_kind; }
        quarn_int16 GetPrecision() const override { return 0; }
        quarn_int16 GetScale() const override { return 0; }
        Support::EncodingType GetEncoding() const override { return Support::ENC_UTF8; }
        quarn_int16 GetSqlType() const override { return m_type; }
        bool IsUnsigned() const override { return false; }
        quarn_uint16 GetParameterNumber() const override { return m_number; }
        // Derived from the name, so the two answers cannot disagree.
        bool IsUnnamed() const override { return 0 == m_name.GetLength(); }
        bool HasDefaultValue() const override { return m_hasDefault; }

        quarn_int32 m_kind;
        quarn_uint16 m_number;
        bool m_hasDefault;
        quarn_wstring m_name;
        quarn_int16 m_type;
    };

    class TestProcedureResults : public DSI::IResults
    {
    public:
        // Null even while GetCount() says 1: a call over this fake can be built, but asking it for
        // columns raises.
        DSI::IResult* GetCurrentResult() override { return nullptr; }
        bool GetCurrentResultParamSet(quarn_uint32&) override { return false; }
        quarn_uint16 GetCount() override { return m_count; }
        bool MoveToNextResult() override { return false; }
        void Reset() override {}

        // One is the count a call accepts; a test sets 2 to provoke the error.
        quarn_uint16 m_count = 1;
    };

    class TestProcedure : public DSIExtProcedure
    {
    public:
        TestProcedure(std::vector<TestParameterDeclaration> in_declarations, bool in_returns)
            : m_declarations(std::move(in_declarations)), m_returns(in_returns)
        {
            // The pointers are taken only after the declarations have been moved into the member.
            // From here on m_declarations must not grow or be reassigned, and the object must not
            // be copied, or m_view would point at elements of another or a freed buffer.
            for (TestParameterDeclaration& declaration : m_declarations)
            {
                m_view.push_back(&declaration);
            }
        }

        const std::vector<DSIExtParameterMetadata*>* GetParameters() override { return &m_view; }
        void GetName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"proc"); }
        DSI::IResults* GetResults() override { return &m_results; }
        bool HasReturnValue() override { return m_returns; }

        std::vector<TestParameterDeclaration> m_declarations;
        std::vector<DSIExtParameterMetadata*> m_view;
        TestProcedureResults m_results;
        bool m_returns;
    };
}
