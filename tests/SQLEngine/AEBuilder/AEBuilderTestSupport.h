// Fixtures of the builder's tests: a data engine over named fake tables, on a
// statement whose connection properties the test sets, and the parse trees of
// SQL texts.
#pragma once

#include "../AETree/AETreeTestSupport.h"
#include "../DSIExt/DSIExtFrameTestSupport.h"

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/Parser/ParseStatement.h"
#include "Support/AutoPtr.h"

#include <map>

namespace QuarnAEBuilderTest
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using Quarn::Support::AttributeData;
    using Quarn::Support::AutoPtr;
    using Quarn::Support::quarn_wstring;
    using Quarn::Support::SharedPtr;

    /// A data engine whose tables are the fakes it was given, by table name.
    class TableEngine : public DSIExtSqlDataEngine
    {
    public:
        explicit TableEngine(DSI::IStatement* in_statement) : DSIExtSqlDataEngine(in_statement, true) {}

        SharedPtr<DSIExtResultSet> OpenTable(const quarn_wstring& in_catalog, const quarn_wstring& in_schema,
                                             const quarn_wstring& in_table, quarn_int32 in_openType) override
        {
            m_lastOpen = {in_catalog, in_schema, in_table};
            m_lastOpenType = in_openType;
            auto found = m_tables.find(QuarnAETreeTest::Narrow(in_table));
            return (m_tables.end() == found) ? SharedPtr<DSIExtResultSet>() : found->second;
        }

        using DSIExtSqlDataEngine::MakeNewMetadataTable;
        AutoPtr<DSI::DSIMetadataSource> MakeNewMetadataTable(DSI::DSIMetadataTableId, const DSI::DSIMetadataRestrictions&,
                                                             const quarn_wstring&, const quarn_wstring&, bool) override
        {
            return {};
        }

        /// A table of INTEGER columns under its own name.
        void AddTable(const char16_t* in_name, const std::vector<std::u16string>& in_columns)
        {
            m_tables[QuarnAETreeTest::Narrow(quarn_wstring(in_name))] =
                QuarnAETreeTest::MakeTable(in_columns, u"", u"", in_name);
        }

        std::map<std::string, SharedPtr<DSIExtResultSet>> m_tables;
        std::vector<quarn_wstring> m_lastOpen;
        quarn_int32 m_lastOpenType = -1;
    };

    class BuilderFixture : public QuarnDsiExtFrameTest::FrameFixture
    {
    protected:
        /// Connection properties must be set before the first scope is made:
        /// the context reads them once.
        void SetConnection(quarn_int32 in_key, AttributeData* in_value) { m_connection.SetProperty(in_key, in_value); }

        TableEngine& Engine()
        {
            if (!m_engine)
            {
                m_engine = Quarn::Support::MakeAutoPtr<TableEngine>(&m_statement);
            }
            return *m_engine;
        }

        SharedPtr<AEQueryScope> TopScope() { return AEQueryScope::MakeTopLevelScope(&Engine()); }

        /// The statement node of the text's parse tree (kept by the fixture).
        PSParseNode* Parse(const char16_t* in_sql)
        {
            m_trees.push_back(ParseStatement(&m_connection, quarn_wstring(in_sql), true));
            return m_trees.back()->GetRootNode();
        }

        AutoPtr<TableEngine> m_engine;
        std::vector<AutoPtr<PSRootParseNode>> m_trees;
    };

    /// The message key of the engine error the call raises ("no error" when none).
    inline std::string KeyOf(const std::function<void()>& in_call, std::vector<std::string>* out_parameters = nullptr)
    {
        try
        {
            in_call();
        }
        catch (const Support::ErrorException& e)
        {
            if (nullptr != out_parameters)
            {
                out_parameters->clear();
                for (const quarn_wstring& text : e.GetParameterTexts())
                {
                    out_parameters->push_back(QuarnAETreeTest::Narrow(text));
                }
            }
            return QuarnAETreeTest::Narrow(e.GetMessageKeyOrText());
        }
        return "no error";
    }
}
