// The arrows of the architecture point down only: no file of a layer
// includes a header of a layer above it (Support knows nothing of DSI, DSI
// nothing of ODBC or the SQL engine, the SDK nothing of the driver support
// library or the driver), and inside the SQL engine no stage includes a
// stage that comes after it (the parser knows nothing of the algebra tree,
// the algebra tree nothing of the builder ...).  The test reads every source
// and header of the tree and resolves each quoted include the way the build
// does.  It also keeps the public headers of DSI and ODBC beside their
// sources: a header lies in the sub-folder of sdk/Include/<layer>/ that
// matches the folder of its source below sdk/Source/<layer>/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace QuarnLayeringTest
{
    namespace fs = std::filesystem;

    /// The layers, each with the folders its own files lie in and the
    /// layers it may include.
    struct Layer
    {
        std::string m_name;
        std::vector<std::string> m_folders;
        std::set<std::string> m_mayInclude;
    };

    const std::vector<Layer>& Layers()
    {
        static const std::vector<Layer> s_layers = {
            {"tools", {"qrv-tools/source"}, {"tools"}},
            {"Support", {"sdk/Source/Support", "sdk/Include/Support"}, {"tools", "Support"}},
            {"DSI", {"sdk/Source/DSI", "sdk/Include/DSI"}, {"tools", "Support", "DSI"}},
            {"ODBC", {"sdk/Source/ODBC", "sdk/Include/ODBC"}, {"tools", "Support", "DSI", "ODBC"}},
            {"SQLEngine", {"sdk/Source/SQLEngine", "sdk/Include/SQLEngine"}, {"tools", "Support", "DSI", "SQLEngine"}},
            {"DriverSupport", {"driver-support/Source"}, {"tools", "Support", "DSI", "ODBC", "DriverSupport"}},
            {"Driver", {"driver/Source"}, {"tools", "Support", "DSI", "ODBC", "SQLEngine", "DriverSupport", "Driver"}},
        };
        return s_layers;
    }

    /// The layer a path of the tree (relative, with "/") belongs to.
    std::optional<std::string> LayerOf(const std::string& in_relative)
    {
        for (const Layer& layer : Layers())
        {
            for (const std::string& folder : layer.m_folders)
            {
                if (0 == in_relative.rfind(folder + "/", 0))
                {
                    return layer.m_name;
                }
            }
        }
        return std::nullopt;
    }

    /// Where an include of a file resolves: beside the file, in its layer's
    /// private folder, in the public headers, in the tools, then in the
    /// driver support library's and the driver's folders (their include roots).
    std::optional<std::string> Resolve(const fs::path& in_root, const std::string& in_file, const std::string& in_include)
    {
        std::vector<std::string> candidates;
        candidates.push_back((fs::path(in_file).parent_path() / in_include).lexically_normal().generic_string());
        const std::optional<std::string> own = LayerOf(in_file);
        for (const Layer& layer : Layers())
        {
            if (own && (layer.m_name == *own))
            {
                candidates.push_back(layer.m_folders.front() + "/" + in_include);
            }
        }
        candidates.push_back("sdk/Include/" + in_include);
        candidates.push_back("qrv-tools/source/" + in_include);
        candidates.push_back("driver-support/Source/" + in_include);
        candidates.push_back("driver/Source/" + in_include);
        for (const std::string& candidate : candidates)
        {
            if (fs::is_regular_file(in_root / candidate))
            {
                return candidate;
            }
        }
        return std::nullopt;
    }

    /// Calls in_visit(file, include as written, resolved target) for every
    /// quoted include of the sources and headers below in_folders.
    template <typename TVisit>
    void ForEachInclude(const fs::path& in_root, const std::vector<std::string>& in_folders, TVisit in_visit)
    {
        static const std::regex s_include("^\\s*#\\s*include\\s*\"([^\"]+)\"");
        for (const std::string& folder : in_folders)
        {
            if (!fs::is_directory(in_root / folder))
            {
                continue;
            }
            for (const auto& entry : fs::recursive_directory_iterator(in_root / folder))
            {
                const std::string extension = entry.path().extension().string();
                if (!entry.is_regular_file() ||
                    ((".h" != extension) && (".cpp" != extension) && (".c" != extension) && (".y" != extension)))
                {
                    continue;
                }
                const std::string file = fs::relative(entry.path(), in_root).generic_string();
                std::ifstream stream(entry.path());
                std::string line;
                std::smatch match;
                while (std::getline(stream, line))
                {
                    if (!std::regex_search(line, match, s_include))
                    {
                        continue;
                    }
                    const std::optional<std::string> target = Resolve(in_root, file, match[1].str());
                    if (target)
                    {
                        in_visit(file, match[1].str(), *target);
                    }
                }
            }
        }
    }

    /// "file: includes X (layer L)" for every include that points up.
    std::vector<std::string> UpwardIncludes(const fs::path& in_root)
    {
        std::vector<std::string> faults;
        for (const Layer& layer : Layers())
        {
            ForEachInclude(in_root, layer.m_folders,
                           [&](const std::string& in_file, const std::string& in_include, const std::string& in_target) {
                               const std::optional<std::string> targetLayer = LayerOf(in_target);
                               if (targetLayer && (0 == layer.m_mayInclude.count(*targetLayer)))
                               {
                                   faults.push_back(in_file + ": includes \"" + in_include + "\" (" + *targetLayer + ")");
                               }
                           });
        }
        return faults;
    }

    /// A stage of the SQL engine: its name, which is also its folder of
    /// public headers below sdk/Include/SQLEngine/, and its folder of sources
    /// below sdk/Source/SQLEngine/.
    struct Stage
    {
        std::string m_name;
        std::string m_sources;
    };

    const std::string ENGINE_SOURCES = "sdk/Source/SQLEngine/";
    const std::string ENGINE_HEADERS = "sdk/Include/SQLEngine/";

    /// The order of the engine's stages, first the lowest, one rank a row: a
    /// file may include its own rank and the ranks above it in the table,
    /// never one below.  Core holds what several stages share (the errors,
    /// the names, the data-source result, procedure, index and parameter
    /// interfaces, the value-transfer record of every RetrieveData and the
    /// parameter data a statement keeps for its execution trees); Context the statement's and the executor's contexts, the
    /// engine services and the data source the stages ask for tables and
    /// functions; Passdown the handlers through which the optimizer offers
    /// operations to the data source; DSIExt, the engine's entry that prepares and executes
    /// statements, comes last.
    const std::vector<std::vector<Stage>>& EngineOrder()
    {
        static const std::vector<std::vector<Stage>> s_order = {
            {{"Core", "Core"}},
            {{"Parser", "Parser"}},
            {{"Context", "Context"}},
            {{"AETree", "AEProcessor/AETree"}},
            {{"Passdown", "Passdown"}},
            {{"AEBuilder", "AEProcessor/AEBuilder"}},
            {{"AEManipulator", "AEProcessor/AEManipulator"},
             {"AEOptimizer", "AEProcessor/AEOptimizer"},
             {"Indexes", "AEProcessor/Indexes"}},
            {{"ETree", "Executor/ETree"}},
            {{"Materializer", "Executor/Materializer"}},
            {{"Results", "Executor/Results"}},
            {{"DSIExt", "DSIExt"}},
        };
        return s_order;
    }

    /// An include that points up the engine's order on purpose: files of
    /// m_from (every stage when empty) may include the headers m_headers
    /// (below sdk/Include/SQLEngine/; a name ending in "/" stands for the
    /// whole folder).
    struct StageException
    {
        std::string m_from;
        std::vector<std::string> m_headers;
    };

    const std::vector<StageException>& EngineExceptions()
    {
        // None: every include of the engine points down its order. An entry
        // names the stage and the headers it may include against the order,
        // and the reason goes beside it.
        static const std::vector<StageException> s_exceptions = {};
        return s_exceptions;
    }

    /// The rank and the name of the stage an engine path belongs to.
    std::optional<std::pair<std::size_t, std::string>> StageOf(const std::string& in_relative)
    {
        const std::vector<std::vector<Stage>>& order = EngineOrder();
        for (std::size_t rank = 0; rank < order.size(); ++rank)
        {
            for (const Stage& stage : order[rank])
            {
                if ((0 == in_relative.rfind(ENGINE_SOURCES + stage.m_sources + "/", 0)) ||
                    (0 == in_relative.rfind(ENGINE_HEADERS + stage.m_name + "/", 0)))
                {
                    return std::make_pair(rank, stage.m_name);
                }
            }
        }
        return std::nullopt;
    }

    /// The exception that lets files of in_from include in_target, if one does.
    std::optional<std::size_t> AllowingException(const std::vector<StageException>& in_exceptions,
                                                 const std::string& in_from, const std::string& in_target)
    {
        for (std::size_t i = 0; i < in_exceptions.size(); ++i)
        {
            const StageException& exception = in_exceptions[i];
            if (!exception.m_from.empty() && (exception.m_from != in_from))
            {
                continue;
            }
            for (const std::string& header : exception.m_headers)
            {
                const std::string path = ENGINE_HEADERS + header;
                if (('/' == header.back()) ? (0 == in_target.rfind(path, 0)) : (in_target == path))
                {
                    return i;
                }
            }
        }
        return std::nullopt;
    }

    /// The cycles of the graph whose nodes are the engine's stages and whose
    /// arrows are their includes of one another (but those an exception
    /// allows), one line each: the stages of a strongly connected set of two
    /// or more, and an include of every arrow between them.  Stages of one
    /// rank may include one another, but never round in a circle.
    std::vector<std::string> EngineStageCycles(const fs::path& in_root, const std::vector<StageException>& in_exceptions)
    {
        std::map<std::string, std::map<std::string, std::string>> arrows;
        ForEachInclude(in_root, {"sdk/Source/SQLEngine", "sdk/Include/SQLEngine"},
                       [&](const std::string& in_file, const std::string& in_include, const std::string& in_target) {
                           const auto from = StageOf(in_file);
                           const auto to = StageOf(in_target);
                           if (!from || !to || (from->second == to->second) ||
                               AllowingException(in_exceptions, from->second, in_target))
                           {
                               return;
                           }
                           arrows[from->second].emplace(to->second, in_file + ": includes \"" + in_include + "\"");
                       });
        // Which stages each stage reaches; two stages that reach each other
        // lie on one cycle.
        std::map<std::string, std::set<std::string>> reach;
        for (const auto& [stage, targets] : arrows)
        {
            std::vector<std::string> open;
            for (const auto& [target, example] : targets)
            {
                open.push_back(target);
            }
            std::set<std::string>& reached = reach[stage];
            while (!open.empty())
            {
                const std::string next = open.back();
                open.pop_back();
                if (!reached.insert(next).second)
                {
                    continue;
                }
                for (const auto& [target, example] : arrows[next])
                {
                    open.push_back(target);
                }
            }
        }
        std::vector<std::string> cycles;
        std::set<std::string> placed;
        for (const auto& [stage, reached] : reach)
        {
            if (placed.count(stage) || !reached.count(stage))
            {
                continue;
            }
            std::set<std::string> members;
            for (const std::string& other : reached)
            {
                if (reach[other].count(stage))
                {
                    members.insert(other);
                }
            }
            std::string line;
            for (const std::string& member : members)
            {
                placed.insert(member);
                line += (line.empty() ? "" : ", ") + member;
            }
            line += " form a cycle:";
            for (const std::string& member : members)
            {
                for (const auto& [target, example] : arrows[member])
                {
                    if (members.count(target))
                    {
                        line += " [" + member + " -> " + target + "] " + example + ";";
                    }
                }
            }
            cycles.push_back(line);
        }
        return cycles;
    }

    /// The engine's upward includes that no exception allows ("file:
    /// includes X (stage S)"), the engine's files that lie in no stage
    /// ("file: in no stage"), and in io_used the exceptions that were needed.
    std::vector<std::string> EngineUpwardIncludes(const fs::path& in_root,
                                                  const std::vector<StageException>& in_exceptions,
                                                  std::set<std::size_t>& io_used)
    {
        std::vector<std::string> faults;
        ForEachInclude(in_root, {"sdk/Source/SQLEngine", "sdk/Include/SQLEngine"},
                       [&](const std::string& in_file, const std::string& in_include, const std::string& in_target) {
                           const auto from = StageOf(in_file);
                           const auto to = StageOf(in_target);
                           if (!from || !to || (to->first <= from->first))
                           {
                               return;
                           }
                           const std::optional<std::size_t> allowed = AllowingException(in_exceptions, from->second, in_target);
                           if (allowed)
                           {
                               io_used.insert(*allowed);
                               return;
                           }
                           faults.push_back(in_file + ": includes \"" + in_include + "\" (" + to->second + ")");
                       });
        for (const char* folder : {"sdk/Source/SQLEngine", "sdk/Include/SQLEngine"})
        {
            if (!fs::is_directory(in_root / folder))
            {
                continue;
            }
            for (const auto& entry : fs::recursive_directory_iterator(in_root / folder))
            {
                const std::string extension = entry.path().extension().string();
                const std::string file = fs::relative(entry.path(), in_root).generic_string();
                if (entry.is_regular_file() && ((".h" == extension) || (".cpp" == extension)) && !StageOf(file))
                {
                    faults.push_back(file + ": in no stage");
                }
            }
        }
        return faults;
    }

    void WriteFile(const fs::path& in_path, const std::string& in_text)
    {
        fs::create_directories(in_path.parent_path());
        std::ofstream(in_path) << in_text;
    }

    /// The public headers of the layer (below sdk/Include/<layer>/) that do
    /// not lie beside their sources (below sdk/Source/<layer>/), one line
    /// each: a header whose source of the same name is in another folder,
    /// and a header in a folder that matches no folder of sources (one
    /// without a source of its own goes into the folder of its concept).
    std::vector<std::string> HeadersAwayFromTheirSources(const fs::path& in_root, const std::string& in_layer)
    {
        const fs::path sources = in_root / "sdk/Source" / in_layer;
        const fs::path headers = in_root / "sdk/Include" / in_layer;
        // The folders (relative to sources) of each source name, and the
        // folders that hold sources.
        std::map<std::string, std::set<std::string>> folders;
        std::set<std::string> sourceFolders;
        for (const auto& entry : fs::recursive_directory_iterator(sources))
        {
            if (entry.is_regular_file() && (".cpp" == entry.path().extension()))
            {
                const std::string folder = fs::relative(entry.path().parent_path(), sources).generic_string();
                folders[entry.path().stem().string()].insert(folder);
                sourceFolders.insert(folder);
            }
        }
        std::vector<std::string> faults;
        for (const auto& entry : fs::recursive_directory_iterator(headers))
        {
            if (!entry.is_regular_file() || (".h" != entry.path().extension()))
            {
                continue;
            }
            const std::string folder = fs::relative(entry.path().parent_path(), headers).generic_string();
            const std::string header = fs::relative(entry.path(), in_root).generic_string();
            const auto found = folders.find(entry.path().stem().string());
            if ((folders.end() != found) && (0 == found->second.count(folder)))
            {
                faults.push_back(header + ": its source lies in " + *found->second.begin());
            }
            else if (0 == sourceFolders.count(folder))
            {
                faults.push_back(header + ": no sources lie in its folder");
            }
        }
        return faults;
    }
}

using namespace QuarnLayeringTest;

TEST(LayeringTest, NoLayerIncludesALayerAboveIt)
{
    const std::vector<std::string> faults = UpwardIncludes(QUARN_SOURCE_ROOT);
    std::string report;
    for (const std::string& fault : faults)
    {
        report += fault + "\n";
    }
    EXPECT_TRUE(faults.empty()) << report;
}

// The check itself, on a small tree: each upward arrow is found, the
// downward ones and the layer's own headers are not.
TEST(LayeringTest, TheCheckFindsEveryUpwardArrow)
{
    const fs::path root = fs::temp_directory_path() / ("quarn-layering-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    WriteFile(root / "sdk/Include/Support/Low.h", "");
    WriteFile(root / "sdk/Include/DSI/Mid.h", "#include \"Support/Low.h\"\n");
    WriteFile(root / "sdk/Include/ODBC/High.h", "");
    WriteFile(root / "sdk/Include/SQLEngine/Engine.h", "");
    WriteFile(root / "driver-support/Source/Core/Base.h", "");
    WriteFile(root / "driver/Source/Core/Top.h", "");
    WriteFile(root / "sdk/Source/Support/Area/Own.h", "");
    WriteFile(root / "sdk/Source/Support/Area/A.cpp",
              "#include \"Own.h\"\n#include \"Area/Own.h\"\n#include \"Support/Low.h\"\n#include \"DSI/Mid.h\"\n");
    WriteFile(root / "sdk/Source/DSI/B.cpp",
              "#include \"Support/Low.h\"\n  #  include \"ODBC/High.h\"\n#include \"SQLEngine/Engine.h\"\n");
    WriteFile(root / "sdk/Source/SQLEngine/C.cpp", "#include \"DSI/Mid.h\"\n#include \"Core/Top.h\"\n");
    WriteFile(root / "driver-support/Source/D.cpp", "#include \"ODBC/High.h\"\n#include \"Core/Top.h\"\n");
    const std::vector<std::string> faults = UpwardIncludes(root);
    fs::remove_all(root);
    const std::set<std::string> found(faults.begin(), faults.end());
    EXPECT_EQ((std::set<std::string>{
                  "sdk/Source/Support/Area/A.cpp: includes \"DSI/Mid.h\" (DSI)",
                  "sdk/Source/DSI/B.cpp: includes \"ODBC/High.h\" (ODBC)",
                  "sdk/Source/DSI/B.cpp: includes \"SQLEngine/Engine.h\" (SQLEngine)",
                  "sdk/Source/SQLEngine/C.cpp: includes \"Core/Top.h\" (Driver)",
                  "driver-support/Source/D.cpp: includes \"Core/Top.h\" (Driver)",
              }),
              found);
}

TEST(LayeringTest, NoEngineStageIncludesALaterStage)
{
    std::set<std::size_t> used;
    const std::vector<std::string> faults = EngineUpwardIncludes(QUARN_SOURCE_ROOT, EngineExceptions(), used);
    std::string report;
    for (const std::string& fault : faults)
    {
        report += fault + "\n";
    }
    EXPECT_TRUE(faults.empty()) << report;
    // An exception that no include needs any more goes from the table.
    for (std::size_t i = 0; i < EngineExceptions().size(); ++i)
    {
        EXPECT_EQ(1u, used.count(i)) << "exception " << i << " (" << EngineExceptions()[i].m_from
                                     << ") is needed by no include";
    }
}

TEST(LayeringTest, TheEngineStagesFormNoCycle)
{
    const std::vector<std::string> cycles = EngineStageCycles(QUARN_SOURCE_ROOT, EngineExceptions());
    std::string report;
    for (const std::string& cycle : cycles)
    {
        report += cycle + "\n";
    }
    EXPECT_TRUE(cycles.empty()) << report;
}

// The cycle check on a small tree: two stages of one rank that include each
// other are a cycle, and so are three round a circle through a later stage;
// arrows one way, and an arrow an exception allows, are none.
TEST(LayeringTest, TheCycleCheckFindsStagesThatIncludeOneAnother)
{
    const fs::path root =
        fs::temp_directory_path() / ("quarn-engine-cycles-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    WriteFile(root / "sdk/Include/SQLEngine/Core/Shared.h", "");
    WriteFile(root / "sdk/Include/SQLEngine/AEManipulator/Rewrite.h", "#include \"SQLEngine/AEOptimizer/Pass.h\"\n");
    WriteFile(root / "sdk/Include/SQLEngine/AEOptimizer/Pass.h", "#include \"SQLEngine/AEManipulator/Rewrite.h\"\n");
    WriteFile(root / "sdk/Include/SQLEngine/Indexes/Choice.h", "#include \"SQLEngine/Core/Shared.h\"\n");
    WriteFile(root / "sdk/Source/SQLEngine/Parser/Scan.cpp", "#include \"SQLEngine/AETree/Node.h\"\n");
    WriteFile(root / "sdk/Include/SQLEngine/AETree/Node.h", "#include \"SQLEngine/Materializer/Build.h\"\n");
    WriteFile(root / "sdk/Include/SQLEngine/Materializer/Build.h", "#include \"SQLEngine/Parser/Token.h\"\n");
    WriteFile(root / "sdk/Include/SQLEngine/Parser/Token.h", "");
    WriteFile(root / "sdk/Include/SQLEngine/DSIExt/Entry.h", "#include \"SQLEngine/Core/Shared.h\"\n");
    WriteFile(root / "sdk/Source/SQLEngine/Core/Shared.cpp", "#include \"SQLEngine/DSIExt/Entry.h\"\n");
    const std::vector<StageException> exceptions = {{"Core", {"DSIExt/Entry.h"}}};
    const std::vector<std::string> cycles = EngineStageCycles(root, exceptions);
    fs::remove_all(root);
    EXPECT_EQ((std::vector<std::string>{
                  "AEManipulator, AEOptimizer form a cycle: [AEManipulator -> AEOptimizer] "
                  "sdk/Include/SQLEngine/AEManipulator/Rewrite.h: includes \"SQLEngine/AEOptimizer/Pass.h\"; "
                  "[AEOptimizer -> AEManipulator] sdk/Include/SQLEngine/AEOptimizer/Pass.h: includes "
                  "\"SQLEngine/AEManipulator/Rewrite.h\";",
                  "AETree, Materializer, Parser form a cycle: [AETree -> Materializer] "
                  "sdk/Include/SQLEngine/AETree/Node.h: includes \"SQLEngine/Materializer/Build.h\"; "
                  "[Materializer -> Parser] sdk/Include/SQLEngine/Materializer/Build.h: includes "
                  "\"SQLEngine/Parser/Token.h\"; [Parser -> AETree] sdk/Source/SQLEngine/Parser/Scan.cpp: includes "
                  "\"SQLEngine/AETree/Node.h\";",
              }),
              cycles);
}

// The engine's check on a small tree: an include of a later stage is found
// unless an exception allows it, includes of earlier stages, of a stage of
// the same rank and of the layers below are not, and a file outside every
// stage is named.
TEST(LayeringTest, TheEngineCheckFindsEveryLaterStage)
{
    const fs::path root =
        fs::temp_directory_path() / ("quarn-engine-layering-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    WriteFile(root / "sdk/Include/Support/Low.h", "");
    WriteFile(root / "sdk/Include/SQLEngine/Core/Shared.h", "");
    WriteFile(root / "sdk/Include/SQLEngine/AETree/Node.h", "#include \"SQLEngine/Core/Shared.h\"\n");
    WriteFile(root / "sdk/Include/SQLEngine/AEOptimizer/Pass.h", "");
    WriteFile(root / "sdk/Include/SQLEngine/AEManipulator/Rewrite.h", "#include \"SQLEngine/AEOptimizer/Pass.h\"\n");
    WriteFile(root / "sdk/Include/SQLEngine/Materializer/Build.h", "");
    WriteFile(root / "sdk/Include/SQLEngine/DSIExt/Entry.h", "");
    WriteFile(root / "sdk/Include/SQLEngine/Loose.h", "");
    WriteFile(root / "sdk/Source/SQLEngine/AEProcessor/AETree/Node.cpp",
              "#include \"SQLEngine/AETree/Node.h\"\n#include \"Support/Low.h\"\n"
              "#include \"SQLEngine/Materializer/Build.h\"\n#include \"SQLEngine/DSIExt/Entry.h\"\n");
    WriteFile(root / "sdk/Source/SQLEngine/Core/Shared.cpp", "#include \"SQLEngine/DSIExt/Entry.h\"\n");
    std::set<std::size_t> used;
    const std::vector<StageException> exceptions = {{"AETree", {"DSIExt/"}}, {"Parser", {"Materializer/Build.h"}}};
    const std::vector<std::string> faults = EngineUpwardIncludes(root, exceptions, used);
    fs::remove_all(root);
    const std::set<std::string> found(faults.begin(), faults.end());
    EXPECT_EQ((std::set<std::string>{
                  "sdk/Source/SQLEngine/AEProcessor/AETree/Node.cpp: includes \"SQLEngine/Materializer/Build.h\" (Materializer)",
                  "sdk/Source/SQLEngine/Core/Shared.cpp: includes \"SQLEngine/DSIExt/Entry.h\" (DSIExt)",
                  "sdk/Include/SQLEngine/Loose.h: in no stage",
              }),
              found);
    EXPECT_EQ((std::set<std::size_t>{0}), used);
}

TEST(LayeringTest, DsiAndOdbcHeadersLieBesideTheirSources)
{
    for (const char* layer : {"DSI", "ODBC"})
    {
        const std::vector<std::string> faults = HeadersAwayFromTheirSources(QUARN_SOURCE_ROOT, layer);
        std::string report;
        for (const std::string& fault : faults)
        {
            report += fault + "\n";
        }
        EXPECT_TRUE(faults.empty()) << report;
    }
}

// The header check on a small tree: a header beside its source, and one of a
// concept folder that holds sources, are in place; a header away from its
// source, and one in a folder without sources (the top, here), are not.
TEST(LayeringTest, TheHeaderCheckFindsHeadersAwayFromTheirSources)
{
    const fs::path root =
        fs::temp_directory_path() / ("quarn-header-folders-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    WriteFile(root / "sdk/Source/DSI/Core/Connection.cpp", "");
    WriteFile(root / "sdk/Source/DSI/Client/Column.cpp", "");
    WriteFile(root / "sdk/Include/DSI/Core/Connection.h", "");
    WriteFile(root / "sdk/Include/DSI/Core/IConnection.h", "");
    WriteFile(root / "sdk/Include/DSI/Core/Column.h", "");
    WriteFile(root / "sdk/Include/DSI/IColumn.h", "");
    const std::vector<std::string> faults = HeadersAwayFromTheirSources(root, "DSI");
    fs::remove_all(root);
    const std::set<std::string> found(faults.begin(), faults.end());
    EXPECT_EQ((std::set<std::string>{
                  "sdk/Include/DSI/Core/Column.h: its source lies in Client",
                  "sdk/Include/DSI/IColumn.h: no sources lie in its folder",
              }),
              found);
}
