// Stand-in of the shasum command: SHA digests of files or of standard input.
//
//   shasum [-a 1|256|512] [-b | -t] [file ...]
//
// Each file gives "digest  file" ("digest *file" with -b); "-" or no file reads standard input, named "-".
// A name holding a backslash or a line feed is written with "\\" and "\n" in their place and the line then
// begins with a backslash. A file that cannot be read is reported on standard error and makes the exit
// status 1; the other files are still done. "--" ends the options.
#include "Digest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int usage(bool asked = false)
{
    std::fputs("Usage: shasum [-a 1|256|512] [-b | -t] [file ...]\n", asked ? stdout : stderr);
    return asked ? 0 : 1;
}

std::optional<Digest::Algorithm> algorithmNamed(const std::string& name)
{
    if (name == "1")
        return Digest::Algorithm::SHA1;
    if (name == "256")
        return Digest::Algorithm::SHA256;
    if (name == "512")
        return Digest::Algorithm::SHA512;
    return std::nullopt;
}

void write(const std::string& digest, const std::string& name, bool binary)
{
    std::string escaped;
    bool needsEscape = false;
    for (char c : name) {
        if (c == '\\' || c == '\n') {
            needsEscape = true;
            escaped += c == '\\' ? "\\\\" : "\\n";
        } else {
            escaped += c;
        }
    }
    std::string line = (needsEscape ? "\\" : "") + digest + (binary ? " *" : "  ") + escaped + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

} // namespace

int main(int argc, char** argv)
{
    auto algorithm = Digest::Algorithm::SHA1;
    bool binary = false;
    int index = 1;
    for (; index < argc; ++index) {
        std::string argument = argv[index];
        if (argument == "--") {
            ++index;
            break;
        }
        if (argument.size() < 2 || argument[0] != '-')
            break;
        if (argument == "-a" || argument.rfind("-a", 0) == 0) {
            std::string name = argument.size() > 2 ? argument.substr(2) : (++index < argc ? argv[index] : "");
            auto chosen = algorithmNamed(name);
            if (!chosen) {
                std::fprintf(stderr, "shasum: Unrecognized algorithm \"%s\"\n", name.c_str());
                return usage();
            }
            algorithm = *chosen;
        } else if (argument == "-b") {
            binary = true;
        } else if (argument == "-t") {
            binary = false;
        } else if (argument == "--help") {
            return usage(true);
        } else {
            return usage();
        }
    }

    int status = 0;
    auto digestOf = [&](const std::string& name, int descriptor) {
        int error = 0;
        auto digest = Digest::computeFromDescriptor(algorithm, descriptor, &error);
        if (!digest) {
            std::fprintf(stderr, "shasum: %s: %s\n", name.c_str(), std::strerror(error));
            status = 1;
            return;
        }
        write(Digest::hexString(*digest), name, binary);
    };
    if (index >= argc)
        digestOf("-", STDIN_FILENO);
    for (; index < argc; ++index) {
        std::string path = argv[index];
        if (path == "-") {
            digestOf(path, STDIN_FILENO);
            continue;
        }
        int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            std::fprintf(stderr, "shasum: %s: %s\n", path.c_str(), std::strerror(errno));
            status = 1;
            continue;
        }
        digestOf(path, descriptor);
        ::close(descriptor);
    }
    return std::fflush(stdout) == 0 ? status : 1;
}
