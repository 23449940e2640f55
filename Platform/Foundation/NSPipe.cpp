/*
 * Moves bytes through a pair of pipe descriptors that the object owns and closes on destruction.
 * Writing loops over single writes, each of which shields the thread from SIGPIPE, and reading
 * collects until end of file. A descriptor of -1 marks a closed end, so closing twice does
 * nothing.
 */
#include "NSPipe.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

ssize_t writeSomeWithoutSigpipe(int descriptor, const std::uint8_t* bytes, size_t size)
{
    // Block SIGPIPE for this thread, and consume the one the write may have raised, so a child that stopped
    // reading cannot end this process.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    ssize_t n;
    while ((n = write(descriptor, bytes, size)) < 0 && errno == EINTR) { }
    int savedErrno = errno;
    // If the caller had SIGPIPE blocked already, a pending one may be its own and is left alone.
    // Otherwise the signal must be taken before the old mask returns, or it would be delivered at
    // that moment.
    if (n < 0 && savedErrno == EPIPE && !sigismember(&previous, SIGPIPE)) {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE)) {
            struct timespec zero {
                0, 0
            };
            sigtimedwait(&pipeSignal, nullptr, &zero);
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = savedErrno;
    return n;
}

bool writeWithoutSigpipe(int descriptor, const std::uint8_t* bytes, size_t size)
{
    while (size > 0) {
        ssize_t n = writeSomeWithoutSigpipe(descriptor, bytes, size);
        // A write may take only a part, say 4096 of 10000 bytes; the loop then goes on with the
        // other 5904.
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::shared_ptr<NSPipe> NSPipe::pipe()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return nullptr;
    return std::make_shared<NSPipe>(ends[0], ends[1]);
}

NSPipe::NSPipe(int readDescriptor, int writeDescriptor)
    : m_read(readDescriptor)
    , m_write(writeDescriptor)
{
}

NSPipe::~NSPipe()
{
    closeFileForReading();
    closeFileForWriting();
}

Data NSPipe::readDataToEndOfFile()
{
    Data bytes;
    if (m_read < 0)
        return bytes;
    std::uint8_t buffer[1 << 16];
    for (;;) {
        ssize_t n = read(m_read, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file and errors other than EINTR both end the loop, and the bytes read so far are
        // returned. This process's own write end must be closed first, or end of file never comes.
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

bool NSPipe::writeData(const Data& data)
{
    if (m_write < 0)
        return false;
    return writeWithoutSigpipe(m_write, data.data(), data.size());
}

void NSPipe::closeFileForReading()
{
    if (m_read >= 0)
        close(m_read);
    m_read = -1;
}

void NSPipe::closeFileForWriting()
{
    if (m_write >= 0)
        close(m_write);
    m_write = -1;
}
