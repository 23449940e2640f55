// The libraries each process maps when it starts: HTTP (libcurl with its TLS stack) and the HEIC and WebP
// codecs are platform modules, loaded only on first use, so no program starts with libcurl or libheif (libwebp
// still comes with libtiff).
#include "NSTask.h"
#include "TemporaryDirectory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string loadedObjects(const std::string& program)
{
    TemporaryDirectory outputs;
    auto task = makeObject<NSTask>();
    task->setLaunchPath(program);
    // The dynamic loader lists what it loads and stops before the program runs.
    task->setEnvironment(std::map<std::string, std::string> { { "LD_TRACE_LOADED_OBJECTS", "1" } });
    task->setStandardInput(NSTaskStream::nullDevice());
    task->setStandardOutput(NSTaskStream::file(outputs / "stdout"));
    task->setStandardError(NSTaskStream::nullDevice());
    if (!task->run())
        return "";
    task->waitUntilExit();
    std::ifstream in(outputs / "stdout");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LinkedLibraries, NoProgramStartsWithTheHTTPOrImageFormatLibraries)
{
    std::stringstream paths(CLICKORA_HELP_PROGRAMS);
    for (std::string program; std::getline(paths, program, ',');) {
        SCOPED_TRACE(program);
        auto objects = loadedObjects(program);
        ASSERT_NE(objects.find("libc.so"), std::string::npos) << objects;
        for (auto* library : { "libcurl", "libssl", "libgnutls", "libldap", "libheif" })
            EXPECT_EQ(objects.find(library), std::string::npos) << library;
    }
}

} // namespace
