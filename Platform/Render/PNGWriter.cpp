/*
 * Encodes a bitmap as PNG and stores it through a temporary file. write() takes its bytes from
 * data(), so a missing bitmap or failed encoding ends before any file is touched. The temporary
 * file is then filled, synced and closed before the rename.
 */
#include "PNGWriter.h"

#include "NSBitmapImageRep.h"
#include "SystemLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::optional<Data> PNGWriter::data(const NSBitmapImageRep* rep)
{
    if (!rep)
        return std::nullopt;
    return rep->representationUsingType(NSBitmapImageFileType::PNG, { .prefersFastEncoding = true });
}

bool PNGWriter::write(const NSBitmapImageRep* rep, const std::string& path)
{
    auto bytes = data(rep);
    if (!bytes) {
        NSLog("PNGWriter: cannot encode the bitmap for " + path);
        return false;
    }
    // Placed beside the target because rename cannot cross file systems.
    std::string temporary = path + ".tmp-" + std::to_string(getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        NSLog("PNGWriter: cannot create " + temporary + ": " + std::strerror(errno));
        return false;
    }
    size_t written = 0;
    // One call may accept only part of the bytes, so the loop resumes after those already written.
    while (written < bytes->size()) {
        ssize_t result = ::write(fd, bytes->data() + written, bytes->size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        written += size_t(result);
    }
    bool ok = written == bytes->size() && ::fsync(fd) == 0;
    // close() stands first so that it runs even after a failure.
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    NSLog("PNGWriter: cannot write " + path + ": " + std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
}
