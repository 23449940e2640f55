// Stand-in of the md5 command: the MD5 digest of files or of standard input.
//
//   md5 [file ...]
//
// Each file gives "MD5 (file) = digest"; without files standard input is read and its digest written alone.
// A file that cannot be read is reported on standard error and makes the exit status 1; the other files are
// still done. "--" ends the options.
#include "Digest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void writeLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char** argv)
{
    int index = 1;
    if (index < argc && std::string(argv[index]) == "--")
        ++index;
    else if (index < argc && argv[index][0] == '-' && argv[index][1] != '\0') {
        bool help = std::string(argv[index]) == "--help";
        std::fputs("Usage: md5 [file ...]\n", help ? stdout : stderr);
        return help ? 0 : 1;
    }
    if (index >= argc) {
        int error = 0;
        auto digest = Digest::computeFromDescriptor(Digest::Algorithm::MD5, STDIN_FILENO, &error);
        if (!digest) {
            std::fprintf(stderr, "md5: stdin: %s\n", std::strerror(error));
            return 1;
        }
        writeLine(Digest::hexString(*digest));
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    int status = 0;
    for (; index < argc; ++index) {
        std::string path = argv[index];
        int error = 0;
        int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::optional<Data> digest;
        if (descriptor < 0) {
            error = errno;
        } else {
            digest = Digest::computeFromDescriptor(Digest::Algorithm::MD5, descriptor, &error);
            ::close(descriptor);
        }
        if (!digest) {
            std::fprintf(stderr, "md5: %s: %s\n", path.c_str(), std::strerror(error));
            status = 1;
            continue;
        }
        writeLine("MD5 (" + path + ") = " + Digest::hexString(*digest));
    }
    return std::fflush(stdout) == 0 ? status : 1;
}
