#include "NSTask.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Folders whose tools are macOS command-line tools that may have a stand-in.
constexpr const char* kToolFolders[] = { "/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/", "/usr/libexec/" };
constexpr const char* kRealShells[] = { "/bin/bash", "/bin/sh" };

// $PLATFORM_TOOLS_DIR, else the tools folder of the build tree this program was built in, when it exists.
std::string toolsDirectory()
{
    if (const char* value = std::getenv("PLATFORM_TOOLS_DIR"))
        return value;
#ifdef PLATFORM_TOOLS_BUILD_DIR
    struct stat info;
    if (stat(PLATFORM_TOOLS_BUILD_DIR, &info) == 0 && S_ISDIR(info.st_mode))
        return PLATFORM_TOOLS_BUILD_DIR;
#endif
    return "";
}

std::map<std::string, std::string> currentEnvironment()
{
    std::map<std::string, std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text(*entry);
        // The split is at the first "=", so "A=b=c" gives the name "A" and the value "b=c".
        // Entries without "=" are dropped, and of duplicate names the first is kept.
        auto equals = text.find('=');
        if (equals != std::string::npos)
            result.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return result;
}

// A requested map replaces the inherited variables entirely, so an empty map passes on nothing but
// what is added here for the tools.
std::vector<std::string> childEnvironment(const std::optional<std::map<std::string, std::string>>& requested)
{
    auto variables = requested ? *requested : currentEnvironment();
    auto tools = toolsDirectory();
    if (!tools.empty()) {
        auto& path = variables["PATH"];
        // With no earlier PATH the colon is left out, because an empty PATH element means the
        // current directory. "/t" before "/usr/bin" gives "/t:/usr/bin".
        path = path.empty() ? tools : tools + ":" + path;
        // The child's own children find the same tools.
        variables.emplace("PLATFORM_TOOLS_DIR", tools);
    }
    std::vector<std::string> entries;
    entries.reserve(variables.size());
    for (auto& [name, value] : variables)
        entries.push_back(name + "=" + value);
    return entries;
}

// Builds the null-terminated array that posix_spawn expects. The pointers refer into the given
// strings, so these must stay alive and unchanged until the spawn has returned.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Spawns the child with the given descriptors on 0, 1, 2 (-1: inherited). Returns 0 or an errno value.
int spawn(const std::string& executable, const std::vector<std::string>& arguments,
    const std::optional<std::map<std::string, std::string>>& environment, const std::string& currentDirectory,
    const int descriptors[3], pid_t& pid)
{
    // File actions run in the child in the order they are added. The dup2 calls must precede the
    // closefrom, which closes their source descriptors. The exec follows them all, so a relative
    // executable path is looked up from the new working directory.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int target = 0; target < 3; ++target) {
        if (descriptors[target] >= 0)
            posix_spawn_file_actions_adddup2(&actions, descriptors[target], target);
    }
    if (!currentDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, currentDirectory.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals survive an exec. Clearing the mask and restoring default actions
    // keeps this process's signal setup, such as an ignored SIGPIPE, from reaching the child.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argv { executable };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto envp = childEnvironment(environment);
    auto argvPointers = pointers(argv);
    auto envpPointers = pointers(envp);
    int result = posix_spawn(&pid, executable.c_str(), &actions, &attributes, argvPointers.data(), envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return result;
}

void setNonBlocking(int descriptor) { fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK); }

} // namespace

NSTask::~NSTask()
{
    // The child is left running, not killed. Someone still has to wait for it or it stays a zombie
    // after it ends, so a detached thread does. It captures a copy of the process id because this
    // object is gone by then.
    if (m_started && !m_reaped && m_pid > 0) {
        pid_t pid = m_pid;
        std::thread([pid] {
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        }).detach();
    }
}

std::string NSTask::resolvedLaunchPath(const std::string& launchPath)
{
    for (auto* shell : kRealShells) {
        if (launchPath == shell)
            return launchPath;
    }
    auto tools = toolsDirectory();
    if (tools.empty())
        return launchPath;
    for (auto* folder : kToolFolders) {
        std::string prefix = folder;
        if (launchPath.size() <= prefix.size() || launchPath.compare(0, prefix.size(), prefix) != 0)
            continue;
        auto name = launchPath.substr(prefix.size());
        if (name.find('/') != std::string::npos)
            continue;
        auto standIn = tools + "/" + name;
        struct stat info;
        if (stat(standIn.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(standIn.c_str(), X_OK) == 0)
            return standIn;
    }
    return launchPath;
}

// A failed launch leaves m_started false, so the task can be corrected and run again. Output files
// are opened before the spawn and are therefore created or truncated even if the spawn then fails.
// Their relative paths resolve against this process's directory, not the child's.
bool NSTask::run(NSError* error)
{
    auto fail = [&](int number, const std::string& what) {
        if (error)
            *error = NSError::posix(number, what);
        return false;
    };
    if (m_started)
        return fail(EBUSY, "The task was already launched");
    if (m_launchPath.empty())
        return fail(ENOENT, "The task has no launch path");

    // Two arrays keep ownership apart: descriptors holds what the child receives, opened only what
    // this method opened and must close. Pipe descriptors belong to their NSPipe and are never put
    // in opened.
    int descriptors[3] = { -1, -1, -1 };
    int opened[3] = { -1, -1, -1 };
    for (int index = 0; index < 3; ++index) {
        auto& stream = m_streams[index];
        switch (stream.kind) {
        case NSTaskStream::Kind::Inherited:
            break;
        case NSTaskStream::Kind::Null:
            opened[index] = open("/dev/null", (index == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
            descriptors[index] = opened[index];
            break;
        case NSTaskStream::Kind::File:
            opened[index] = index == 0 ? open(stream.path.c_str(), O_RDONLY | O_CLOEXEC)
                                       : open(stream.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            descriptors[index] = opened[index];
            break;
        case NSTaskStream::Kind::Pipe:
            if (stream.pipe)
                descriptors[index]
                    = index == 0 ? stream.pipe->fileDescriptorForReading() : stream.pipe->fileDescriptorForWriting();
            break;
        }
        if (stream.kind != NSTaskStream::Kind::Inherited && descriptors[index] < 0) {
            // errno is saved before the cleanup below, whose close calls may change it. A missing
            // or closed pipe sets no errno, so EBADF stands for it.
            int number = stream.kind == NSTaskStream::Kind::Pipe ? EBADF : errno;
            for (int fd : opened) {
                if (fd >= 0)
                    close(fd);
            }
            return fail(number, "Cannot open the standard stream " + std::to_string(index) + " of " + m_launchPath);
        }
    }

    pid_t pid = 0;
    int result
        = spawn(resolvedLaunchPath(m_launchPath), m_arguments, m_environment, m_currentDirectoryPath, descriptors, pid);
    for (int fd : opened) {
        if (fd >= 0)
            close(fd);
    }
    if (result != 0)
        return fail(result, "Cannot launch " + m_launchPath);
    m_started = true;
    m_pid = pid;
    // The child holds its ends now; the parent keeps only its own.
    if (m_streams[0].kind == NSTaskStream::Kind::Pipe)
        m_streams[0].pipe->closeFileForReading();
    // If this process kept a write end open, a reader of the pipe would never see end of file,
    // even after the child had exited.
    for (int index = 1; index < 3; ++index) {
        if (m_streams[index].kind == NSTaskStream::Kind::Pipe)
            m_streams[index].pipe->closeFileForWriting();
    }
    return true;
}

// Decodes a waitpid status: a child calling exit(3) gives Exit with 3, one ended by SIGKILL gives
// UncaughtSignal with 9.
void NSTask::recordStatus(int status)
{
    m_reaped = true;
    if (WIFSIGNALED(status)) {
        m_terminationReason = NSTaskTerminationReason::UncaughtSignal;
        m_terminationStatus = WTERMSIG(status);
    } else {
        m_terminationReason = NSTaskTerminationReason::Exit;
        m_terminationStatus = WEXITSTATUS(status);
    }
}

void NSTask::waitUntilExit()
{
    if (!m_started || m_reaped)
        return;
    int status = 0;
    pid_t result;
    // A signal handled by this process can interrupt the wait without the child having ended, so
    // EINTR repeats it.
    while ((result = waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) { }
    if (result == m_pid)
        recordStatus(status);
    else
        m_reaped = true; // reaped elsewhere; the status is lost
}

// Asking also reaps: with WNOHANG, waitpid returns 0 while the child lives, and otherwise collects
// its status. After such a false the termination status can be read without waiting.
bool NSTask::isRunning()
{
    if (!m_started || m_reaped)
        return false;
    int status = 0;
    pid_t result = waitpid(m_pid, &status, WNOHANG);
    if (result == 0)
        return true;
    if (result == m_pid)
        recordStatus(status);
    else
        m_reaped = true;
    return false;
}

NSTaskRunResult NSTask::runAndCollect(const NSTaskRunOptions& options)
{
    NSTaskRunResult result;
    auto input = NSPipe::pipe();
    auto output = NSPipe::pipe();
    // When combined, both streams share one pipe, so the bytes are collected in the order the
    // child wrote them.
    auto errors = options.combineOutput ? output : NSPipe::pipe();
    if (!input || !output || !errors) {
        result.error = NSError::posix(EMFILE, "Cannot create the pipes for " + options.launchPath);
        return result;
    }
    NSTask task;
    task.setLaunchPath(options.launchPath);
    task.setArguments(options.arguments);
    task.setEnvironment(options.environment);
    task.setCurrentDirectoryPath(options.currentDirectoryPath);
    task.setStandardInput(NSTaskStream::toPipe(input));
    task.setStandardOutput(NSTaskStream::toPipe(output));
    task.setStandardError(NSTaskStream::toPipe(errors));
    if (!task.run(&result.error))
        return result;
    result.launched = true;

    size_t written = 0;
    // Closing at once gives a child without input its end of file. Otherwise the write end must
    // not block: poll promises only some room, and a larger write could stall here while the child
    // stalls on its own full output.
    if (options.standardInput.empty())
        input->closeFileForWriting();
    else
        setNonBlocking(input->fileDescriptorForWriting());
    int outFd = output->fileDescriptorForReading();
    int errFd = options.combineOutput ? -1 : errors->fileDescriptorForReading();
    std::uint8_t buffer[1 << 16];
    // Runs until both outputs reach end of file and the input is closed, a negative descriptor
    // marking each finished stream. A grandchild that holds an output open keeps the loop going
    // after the child has exited.
    while (outFd >= 0 || errFd >= 0 || input->fileDescriptorForWriting() >= 0) {
        struct pollfd fds[3];
        nfds_t count = 0;
        Data* targets[3];
        int* owners[3];
        if (outFd >= 0) {
            fds[count] = { outFd, POLLIN, 0 };
            targets[count] = &result.standardOutput;
            owners[count++] = &outFd;
        }
        if (errFd >= 0) {
            fds[count] = { errFd, POLLIN, 0 };
            targets[count] = &result.standardError;
            owners[count++] = &errFd;
        }
        int inFd = input->fileDescriptorForWriting();
        // The readers come first in fds, so this value is both their number and the slot of the
        // input.
        nfds_t inIndex = count;
        if (inFd >= 0)
            fds[count++] = { inFd, POLLOUT, 0 };
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (nfds_t i = 0; i < inIndex; ++i) {
            // A hangup is also answered with a read, since bytes may remain in the pipe; only a
            // read of 0 or a real error retires the stream.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                *owners[i] = -1;
            else
                targets[i]->insert(targets[i]->end(), buffer, buffer + n);
        }
        if (inFd >= 0 && fds[inIndex].revents) {
            const auto& data = options.standardInput;
            ssize_t n = writeSomeWithoutSigpipe(inFd, data.data() + written, data.size() - written);
            if (n < 0 && errno != EAGAIN) {
                input->closeFileForWriting(); // the child stopped reading
            } else if (n > 0) {
                // A write may take part of the data. If 65536 of 100000 bytes go in, the next
                // round continues at offset 65536 with 34464 left.
                written += static_cast<size_t>(n);
                if (written >= data.size())
                    input->closeFileForWriting();
            }
        }
    }
    // Waiting comes after the draining, because a child blocked on a full pipe would never exit.
    task.waitUntilExit();
    result.terminationStatus = task.terminationStatus();
    result.terminationReason = task.terminationReason();
    return result;
}
