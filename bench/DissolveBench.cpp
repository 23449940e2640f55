// Dissolving a folder of 10,000 small files into its parent with the toolbox tool, on real files: the
// listing, one move per entry under a free name, and the removal of the emptied folder. In-process session,
// a stored folder grant.
#include "BenchSupport.h"
#include "FinderToolModel.h"
#include "NSURL.h"
#include "NSUserDefaults.h"
#include "QZUserDefaults.h"
#include "SecurityScopedBookmark.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

struct Environment {
    Environment()
    {
        auto url = NSURL::fileURLWithPath(files.path(), true);
        auto bookmark = SecurityScopedBookmark::bookmarkData(*url, NSURLBookmarkCreationWithSecurityScope);
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObject(
            Value(Dictionary { { url->absoluteString(), Value(bookmark.value_or(Data {})) } }), "QZBookmarkDatas");
        defaults->synchronize();
    }

    ScopedPlatformHome home;
    TemporaryDirectory files;
    BenchSupport::InProcessPlugin plugin;
};

Environment& environment()
{
    static Environment shared;
    return shared;
}

void BM_DissolveFolderOf10000Files(benchmark::State& state)
{
    auto& env = environment();
    auto parent = env.files.path() + "/parent";
    auto folder = parent + "/Folder";
    auto tool = std::make_shared<FinderToolModel>(FinderToolType::dissolveFolder, true);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(parent);
        fs::create_directories(folder);
        for (int i = 0; i < 10000; ++i)
            std::ofstream(folder + "/file " + std::to_string(i) + ".txt") << i;
        state.ResumeTiming();
        tool->execute({ folder });
        state.PauseTiming();
        if (fs::exists(folder) || std::distance(fs::directory_iterator(parent), fs::directory_iterator {}) != 10000)
            state.SkipWithError("the folder was not dissolved");
        state.ResumeTiming();
    }
    fs::remove_all(parent);
}
BENCHMARK(BM_DissolveFolderOf10000Files)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
