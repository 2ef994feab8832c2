// Small fixtures for the algebraic tree's tests: the process type factory, a
// data-engine context with connection properties by key, a data-engine table
// of named columns, and plain value nodes of each shape.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtIndexMetadataList.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnAETreeTest
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using Quarn::Support::quarn_wstring;
    using Quarn::Support::SharedPtr;

    /// Installs the process's type factory for as long as it lives, unless
    /// one is installed already.
    class TypeFactoryGuard
    {
    public:
        TypeFactoryGuard()
        {
            if (!Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::HasInstance())
            {
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::SetInstance(
                    new Support::SqlTypeMetadataFactory(Support::ENC_UTF8, Support::ENC_UTF16_LE));
                m_installed = true;
            }
        }

        ~TypeFactoryGuard()
        {
            if (m_installed)
            {
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::DeleteInstance();
            }
        }

        TypeFactoryGuard(const TypeFactoryGuard&) = delete;
        TypeFactoryGuard& operator=(const TypeFactoryGuard&) = delete;

    private:
        bool m_installed = false;
    };

    class FakeContext : public DSIExtDataEngineContext
    {
    public:
        const Support::AttributeData* GetConnectionProperty(quarn_int32 in_key) override
        {
            auto found = m_properties.find(in_key);
            return (m_properties.end() == found) ? nullptr : found->second.Get();
        }

        CustomBehaviorProvider* GetCustomBehaviorProvider() override { return m_provider.Get(); }

        /// Replaces the coercion handler the context hands out.
        void SetCoercionHandler(Support::AutoPtr<ICoercionHandler> in_handler)
        {
            m_provider = Support::MakeAutoPtr<CustomBehaviorProvider>(std::move(in_handler),
                                                                  Support::MakeAutoPtr<DSIExtSupportedConversions>());
        }

        void SetText(quarn_int32 in_key, const char16_t* in_value)
        {
            m_properties[in_key].Reset(Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(in_value)));
        }

        void SetNumber(quarn_int32 in_key, quarn_uint32 in_value)
        {
            m_properties[in_key].Reset(Support::AttributeData::MakeNewUInt32AttributeData(in_value));
        }

        const Support::AttributeData* GetProperty(quarn_int32 in_key) const override
        {
            auto found = m_engineProperties.find(in_key);
            return (m_engineProperties.end() == found) ? nullptr : found->second.Get();
        }

        /// A property of the data engine rather than of the connection.
        void SetEngineText(quarn_int32 in_key, const char16_t* in_value)
        {
            m_engineProperties[in_key].Reset(Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(in_value)));
        }

        void SetEngineNumber(quarn_int32 in_key, quarn_uint32 in_value)
        {
            m_engineProperties[in_key].Reset(Support::AttributeData::MakeNewUInt32AttributeData(in_value));
        }

    private:
        std::map<quarn_int32, Support::AutoPtr<Support::AttributeData>> m_properties;
        Support::AutoPtr<CustomBehaviorProvider> m_provider = Support::MakeAutoPtr<CustomBehaviorProvider>();
        std::map<quarn_int32, Support::AutoPtr<Support::AttributeData>> m_engineProperties;
    };

    /// A data-engine table whose columns are INTEGER columns of the given names.
    class FakeTable : public DSIExtResultSet
    {
    public:
        FakeTable(const std::vector<std::u16string>& in_columnNames, const char16_t* in_catalog = u"c",
                  const char16_t* in_schema = u"s", const char16_t* in_table = u"t")
            : m_columns(true), m_catalog(in_catalog), m_schema(in_schema), m_table(in_table), m_indexes(false)
        {
            for (const std::u16string& name : in_columnNames)
            {
                Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
                metadata->m_name = quarn_wstring(name);
                metadata->m_label = quarn_wstring(name);
                metadata->m_tableName = m_table;
                metadata->m_unnamed = false;
                Support::AutoPtr<Support::SqlTypeMetadata> type(
                    Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(4));
                m_columns.AddColumn(new DSI::DSIColumn(std::move(type), std::move(metadata)));
            }
        }

        void GetCatalogName(quarn_wstring& out_name) override { out_name = m_catalog; }
        void GetSchemaName(quarn_wstring& out_name) override { out_name = m_schema; }
        void GetTableName(quarn_wstring& out_name) override { out_name = m_table; }
        DSIExtIndexMetadataList* GetIndexes() override { return &m_indexes; }
        DSI::IColumns* GetSelectColumns() override { return m_hasColumns ? &m_columns : nullptr; }
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override
        {
            m_needed[in_column] = in_needed;
            return true;
        }

        bool GetDataNeeded(quarn_uint16 in_column) override { return m_needed[in_column]; }
        quarn_unsigned_native BulkFetch(quarn_unsigned_native, DSI::IBulkBindings*) override { return 0; }
        void CloseCursor() override {}
        void MarkCell(const void*) override {}
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
        bool HasRowCount() override { return false; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }
        void SetCursorType(quarn_int32) override {}
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        bool Move(quarn_int32, quarn_signed_native) override { return false; }

        DSI::DSIResultSetColumns m_columns;
        quarn_wstring m_catalog;
        quarn_wstring m_schema;
        quarn_wstring m_table;
        DSIExtIndexMetadataList m_indexes;
        std::map<quarn_uint16, bool> m_needed;
        bool m_hasColumns = true;
    };

    inline SharedPtr<DSIExtResultSet> MakeTable(const std::vector<std::u16string>& in_columnNames,
                                                 const char16_t* in_catalog = u"c", const char16_t* in_schema = u"s",
                                                 const char16_t* in_table = u"t")
    {
        return SharedPtr<DSIExtResultSet>(new FakeTable(in_columnNames, in_catalog, in_schema, in_table));
    }

    /// A childless value node with a settable description; its kind is NULL
    /// unless a test sets another.
    class TestValue : public AETerminalExprT<AEValueExpr>
    {
    public:
        explicit TestValue(const char16_t* in_name = nullptr, int in_tag = 0) : m_tag(in_tag)
        {
            if (nullptr != in_name)
            {
                m_colMetadata->m_name = quarn_wstring(in_name);
            }
        }

        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        TestValue* Clone() const override { return new TestValue(*this); }
        AENodeType GetNodeType() const override { return m_nodeType; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestValue"); }
        bool IsEqual(const AENode* in_another) const override
        {
            return AEValueExpr::IsEqual(in_another) && (static_cast<const TestValue*>(in_another)->m_tag == m_tag);
        }

        DSI::DSIColumnMetadata& Description() { return *m_colMetadata; }
        void SetType(Support::SqlTypeMetadata* in_type) { m_typeMetadata.Reset(in_type); }
        void SetContainsParameter(bool in_flag) { m_containsParameter = in_flag; }
        void SetNodeType(AENodeType in_type) { m_nodeType = in_type; }

        int m_tag;
        AENodeType m_nodeType = AE_NT_VX_NULL;

    private:
        TestValue(const TestValue& in_other) = default;
    };

    using TestUnaryBase = AEUnaryExprT<AEValueExpr, AEValueExpr, SharedPtr<AEValueExpr>>;

    /// A one-operand value node; its kind is NEGATE.
    class TestUnary : public TestUnaryBase
    {
    public:
        explicit TestUnary(SharedPtr<AEValueExpr> in_operand) : TestUnaryBase(std::move(in_operand)) {}

        void AcceptVisitor(AENodeVisitor&) override {}
        TestUnary* Clone() const override
        {
            return new TestUnary(SharedPtr<AEValueExpr>(GetOperand()->Clone()));
        }
        AENodeType GetNodeType() const override { return AE_NT_VX_NEGATE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestUnary"); }
    };

    using TestBinaryBase =
        AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, SharedPtr<AEValueExpr>, SharedPtr<AEValueExpr>>;

    /// A two-operand value node of the given kind (ADD by default).
    class TestBinary : public TestBinaryBase
    {
    public:
        TestBinary(SharedPtr<AEValueExpr> in_left, SharedPtr<AEValueExpr> in_right, AENodeType in_type = AE_NT_VX_ADD)
            : TestBinaryBase(std::move(in_left), std::move(in_right)), m_type(in_type)
        {
        }

        void AcceptVisitor(AENodeVisitor&) override {}
        TestBinary* Clone() const override
        {
            return new TestBinary(SharedPtr<AEValueExpr>(GetLeftOperand()->Clone()),
                                  SharedPtr<AEValueExpr>(GetRightOperand()->Clone()), m_type);
        }
        AENodeType GetNodeType() const override { return m_type; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestBinary"); }

    private:
        AENodeType m_type;
    };

    /// A childless condition, equal to another of the same tag.
    class TestCondition : public AETerminalExprT<AEBooleanExpr>
    {
    public:
        explicit TestCondition(int in_tag = 0) : m_tag(in_tag) {}

        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        TestCondition* Clone() const override { return new TestCondition(*this); }
        AENodeType GetNodeType() const override { return AE_NT_BX_BOOLEANTRUE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestCondition"); }
        bool IsEqual(const AENode* in_another) const override
        {
            return AENode::IsEqual(in_another) && (static_cast<const TestCondition*>(in_another)->m_tag == m_tag);
        }

        int m_tag;

    private:
        TestCondition(const TestCondition&) = default;
    };

    inline Support::AutoPtr<AEBooleanExpr> Condition(int in_tag = 0)
    {
        return Support::AutoPtr<AEBooleanExpr>(new TestCondition(in_tag));
    }

    /// A table reference over a fake table of INTEGER columns; out_table, when
    /// given, receives the fake to inspect its data requests.
    inline Support::AutoPtr<AERelationalExpr> TableRef(const std::vector<std::u16string>& in_columnNames,
                                                      const char16_t* in_table = u"t", FakeTable** out_table = nullptr)
    {
        SharedPtr<DSIExtResultSet> table = MakeTable(in_columnNames, u"c", u"s", in_table);
        if (nullptr != out_table)
        {
            *out_table = static_cast<FakeTable*>(table.Get());
        }
        return Support::AutoPtr<AERelationalExpr>(new AETable(table));
    }

    /// A node of any kind over value lists and values, for the places of a
    /// tree whose own classes a test does not need.
    class TestNode : public AENode
    {
    public:
        explicit TestNode(AENodeType in_type) : m_type(in_type) {}

        TestNode& Add(SharedPtr<AEValueExpr> in_value)
        {
            in_value->SetParent(this);
            m_children.push_back(in_value.Get());
            m_values.push_back(std::move(in_value));
            return *this;
        }

        TestNode& Add(SharedPtr<AEValueList> in_list)
        {
            in_list->SetParent(this);
            m_children.push_back(in_list.Get());
            m_lists.push_back(std::move(in_list));
            return *this;
        }

        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        AENode* Clone() const override { return new TestNode(m_type); }
        AENodeType GetNodeType() const override { return m_type; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestNode"); }
        quarn_uint32 GetChildCount() const override { return static_cast<quarn_uint32>(m_children.size()); }
        const AENode* GetChild(quarn_uint32 in_index) const override { return m_children.at(in_index); }
        AENode* GetChild(quarn_uint32 in_index) override { return m_children.at(in_index); }

    private:
        AENodeType m_type;
        std::vector<AENode*> m_children;
        std::vector<SharedPtr<AEValueExpr>> m_values;
        std::vector<SharedPtr<AEValueList>> m_lists;
    };

    template <typename T, typename... Args>
    SharedPtr<AEValueExpr> Value(Args&&... in_args)
    {
        return SharedPtr<AEValueExpr>(new T(std::forward<Args>(in_args)...));
    }

    inline Support::SqlTypeMetadata* NewType(quarn_int16 in_type)
    {
        return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_type);
    }

    /// A value node of a given type (and length, when not 0) whose type the
    /// test can change later through out_node.
    inline SharedPtr<AEValueExpr> Typed(quarn_int16 in_type, TestValue** out_node = nullptr, quarn_uint32 in_length = 0)
    {
        TestValue* node = new TestValue();
        Support::SqlTypeMetadata* type = NewType(in_type);
        if (0 != in_length)
        {
            type->SetLengthOrIntervalPrecision(in_length);
            type->SetOctetLength(in_length);
        }
        node->SetType(type);
        if (nullptr != out_node)
        {
            *out_node = node;
        }
        return SharedPtr<AEValueExpr>(node);
    }

    inline SharedPtr<AEValueList> Arguments(std::vector<SharedPtr<AEValueExpr>> in_values)
    {
        SharedPtr<AEValueList> list(new AEValueList());
        for (SharedPtr<AEValueExpr>& value : in_values)
        {
            list->AddNode(value);
        }
        return list;
    }

    /// The parameter texts of an engine error raised by the call.
    template <typename Exception, typename Call>
    std::vector<quarn_wstring> ParametersOf(Call in_call)
    {
        try
        {
            in_call();
        }
        catch (const Exception& e)
        {
            return e.GetParameterTexts();
        }
        ADD_FAILURE() << "no exception of the expected kind";
        return {};
    }

    /// The message key of the SQL error raised by the call.
    template <typename Call>
    quarn_wstring SqlErrorKeyOf(Call in_call)
    {
        try
        {
            in_call();
        }
        catch (const QRSqlErrorException& e)
        {
            return e.GetLocalizableDiagnostic().GetMessageKey();
        }
        ADD_FAILURE() << "no SQL error";
        return quarn_wstring();
    }

    inline std::string Narrow(const quarn_wstring& in_text)
    {
        Support::quarn_string text;
        in_text.GetAsAnsiString(text);
        return text;
    }
}
