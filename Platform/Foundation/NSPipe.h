#pragma once

#include "NSObject.h"
#include "Value.h"

#include <sys/types.h>

// A one-way channel between this process and a child process (NSTask's standard streams). The two ends
// are close-on-exec; NSTask hands the child its end and closes that end in the parent after the launch.
// Owned by whoever created it; one reader and one writer thread.
class NSPipe : public NSObject {
public:
    // nullptr when the system has no descriptors left.
    static std::shared_ptr<NSPipe> pipe();
    NSPipe(int readDescriptor, int writeDescriptor);
    ~NSPipe() override;

    int fileDescriptorForReading() const { return m_read; }
    int fileDescriptorForWriting() const { return m_write; }

    // Reads until every writer has closed its end.
    Data readDataToEndOfFile();
    // Writes everything; false when the reader is gone (no SIGPIPE is raised) or the write end is closed.
    bool writeData(const Data& data);
    void closeFileForReading();
    void closeFileForWriting();

private:
    int m_read { -1 };
    int m_write { -1 };
};

// Writes to a descriptor; a vanished reader gives an error with errno EPIPE instead of SIGPIPE.
// The first writes what one write(2) takes (-1 on error), the second everything.
ssize_t writeSomeWithoutSigpipe(int descriptor, const std::uint8_t* bytes, size_t size);
bool writeWithoutSigpipe(int descriptor, const std::uint8_t* bytes, size_t size);
