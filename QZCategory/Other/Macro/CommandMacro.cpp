/*
 * Starts child processes and opens addresses and files, reporting outcomes through the log. The
 * two Execute functions only build an argument list and log labels; the shared helper runs the
 * program, turns its output into text and logs the result. Restarting launches a second instance
 * first and then ends this one, through a replaceable terminator guarded by a mutex.
 */
#include "CommandMacro.h"

#include "NSBundle.h"
#include "NSTask.h"
#include "NSURL.h"
#include "NSWorkspace.h"
#include "QZLog.h"

#include <cstdlib>
#include <mutex>

namespace {

std::mutex s_terminatorMutex;
std::function<void()> s_terminator;

std::string trimmed(const Data& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos)
        return {};
    auto last = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(first, last - first + 1);
}

// The bytes as UTF-8, or nullopt when they are not.
bool isUTF8(const Data& bytes)
{
    // Walks sequence by sequence; the lead byte gives the length. 0xE2 gives 3, so two
    // continuation bytes must follow; a stray continuation byte gives 0 and fails.
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length is checked before the continuation bytes are read, so a sequence cut off at
        // the end is refused without reading past the data.
        if (!length || i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 0x2)
                return false;
        }
        i += length;
    }
    return true;
}

// Output that is not UTF-8 becomes an empty text, so a successful run still returns a value and
// not nullopt.
std::string decoded(const Data& bytes) { return isUTF8(bytes) ? trimmed(bytes) : std::string(); }

struct Labels {
    std::string runError;
    std::string failed;
    std::string succeeded;
};

// Returns nullopt when the program cannot start or fails, and "" when it succeeds without output.
// The source position comes from the caller, so log entries name the Execute function and not this
// helper.
std::optional<std::string> run(const std::string& program, const std::vector<std::string>& arguments,
    const Labels& labels, const char* file, const char* function, int line)
{
    auto result = NSTask::runAndCollect({ .launchPath = program, .arguments = arguments });
    if (!result.launched) {
        if (QZ_LOG_RELEASE)
            QZLog({ Value(labels.runError + result.error.localizedDescription) }, {}, file, function, line);
        return std::nullopt;
    }
    auto output = decoded(result.standardOutput);
    // Ending by a signal counts as failure whatever the status number says.
    if (result.terminationReason != NSTaskTerminationReason::Exit || result.terminationStatus != 0) {
        if (QZ_LOG_RELEASE)
            QZLog({ Value(labels.failed + decoded(result.standardError)) }, {}, file, function, line);
        return std::nullopt;
    }
    if (QZ_LOG_RELEASE)
        QZLog({ Value(labels.succeeded + "\n" + output) }, {}, file, function, line);
    return output;
}

} // namespace

void SetRestartAppTerminator(std::function<void()> terminator)
{
    std::lock_guard lock(s_terminatorMutex);
    s_terminator = std::move(terminator);
}

void RestartApp()
{
    auto task = std::make_shared<NSTask>();
    task->setLaunchPath("/usr/bin/open");
    // "-n" asks for a new instance; without it `open` would just bring forward this process, which
    // is still running.
    task->setArguments({ "-n", NSBundle::mainBundle()->bundlePath() });
    task->launch();
    std::function<void()> terminator;
    {
        // The terminator is copied under the lock and called after its release, so it may itself
        // call SetRestartAppTerminator without a deadlock.
        std::lock_guard lock(s_terminatorMutex);
        terminator = s_terminator;
    }
    if (terminator)
        terminator();
    else
        std::exit(0);
}

bool OpenUrl(const std::string& address)
{
    QZLOG(Value("Open url: " + NSURL::loggableString(address)));
    auto url = NSURL::URLWithString(address);
    if (!url)
        return false;
    return NSWorkspace::sharedWorkspace()->openURL(*url);
}

bool OpenFilePath(const std::string& path)
{
    // The path is a single argument with no shell between, so spaces need no quoting. Combining
    // the streams puts the error text into standardOutput, which is read below.
    auto result
        = NSTask::runAndCollect({ .launchPath = "/usr/bin/open", .arguments = { path }, .combineOutput = true });
    if (!result.launched) {
        QZLOG(Value("OpenFilePath: " + path + " run error: " + result.error.localizedDescription));
        return false;
    }
    if (result.terminationReason == NSTaskTerminationReason::Exit && result.terminationStatus == 0)
        return true;
    auto& bytes = result.standardOutput;
    auto text = isUTF8(bytes) ? std::string(bytes.begin(), bytes.end()) : std::string("Unknown");
    QZLOG(Value("OpenFilePath: " + path + " error: " + text));
    return false;
}

std::optional<std::string> ExecuteCMD(const std::string& command, const std::optional<std::vector<std::string>>& argus)
{
    // After "-c" bash takes the first extra argument as $0 and the next as $1: with {"a", "b"} the
    // command sees "b" in $1.
    std::vector<std::string> arguments { "-c", command };
    if (argus)
        arguments.insert(arguments.end(), argus->begin(), argus->end());
    auto label = "/bin/bash -c " + command;
    return run("/bin/bash", arguments,
        { "❌ cmd '" + label + "' 发生错误: ", "❌ cmd '" + label + "' 执行失败: ", "✅ cmd '" + label + "' 执行成功:" },
        __FILE__, __func__, __LINE__);
}

std::optional<std::string> ExecuteCustomCMD(const std::string& program, const std::vector<std::string>& argus)
{
    // The joined text serves only the log; the program receives the arguments as a separate list,
    // with no shell expansion.
    auto label = program;
    for (auto& argument : argus)
        label += " " + argument;
    return run(program, argus,
        { "❌ custom cmd '" + label + "' 发生错误: ", "❌ custom cmd '" + label + "' 执行失败: ",
            "✅ custom cmd '" + label + "' 执行成功:" },
        __FILE__, __func__, __LINE__);
}
