// The digests of a 1 GiB file through the md5 and shasum stand-ins' command lines, side by side with
// coreutils' md5sum and sha256sum on the same file in the same run. Each iteration is one whole process.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A 1 GiB file of varied bytes, made once per run and removed at exit.
const std::string& bigFile()
{
    static const std::string path = [] {
        auto folder = fs::temp_directory_path() / ("digest-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        auto file = (folder / "one-gibibyte.bin").string();
        std::vector<unsigned char> block(1 << 20);
        std::uint32_t state = 2463534242u;
        if (auto* out = std::fopen(file.c_str(), "wb")) {
            for (int i = 0; i < 1024; ++i) {
                for (auto& byte : block) {
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    byte = static_cast<unsigned char>(state);
                }
                std::fwrite(block.data(), 1, block.size(), out);
            }
            std::fclose(out);
        }
        std::atexit([] { fs::remove_all(fs::path(bigFile()).parent_path()); });
        return file;
    }();
    return path;
}

bool runQuietly(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (auto& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started || ::waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void digest(benchmark::State& state, std::vector<std::string> command)
{
    command.push_back(bigFile());
    runQuietly(command); // the file in the page cache for every contender alike
    for (auto _ : state) {
        if (!runQuietly(command)) {
            state.SkipWithError("the command failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (std::int64_t(1) << 30));
}

const std::string kTools = PLATFORM_TOOLS_BUILD_DIR;

} // namespace

BENCHMARK_CAPTURE(digest, shasum_a_256, std::vector<std::string> { kTools + "/shasum", "-a", "256" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(digest, coreutils_sha256sum, std::vector<std::string> { "sha256sum" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(digest, md5, std::vector<std::string> { kTools + "/md5" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(digest, coreutils_md5sum, std::vector<std::string> { "md5sum" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
