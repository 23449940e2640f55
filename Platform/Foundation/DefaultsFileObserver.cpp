/*
 * Turns inotify events on a folder into handler calls for one file name in it. observe opens the
 * inotify descriptor, adds the watch and puts a source for the descriptor on the current thread's
 * run loop; the source's block calls readEvents, which drains the descriptor and calls the handler
 * if an event concerned the file. The object owns the descriptor from its construction on.
 */
#include "DefaultsFileObserver.h"

#include "NSRunLoop.h"
#include "PlatformPaths.h"
#include "RunLoopSource.h"
#include "SystemLog.h"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <sys/inotify.h>
#include <unistd.h>

std::shared_ptr<DefaultsFileObserver> DefaultsFileObserver::observe(
    const std::string& path, std::function<void()> handler)
{
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder is watched because a file replaced by rename gets a new inode, and a watch on the
    // old one would miss what follows.
    bool watched = descriptor >= 0 && PlatformPaths::createDirectories(folder, 0700)
        && ::inotify_add_watch(descriptor, folder.c_str(),
               IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF)
            >= 0;
    if (!watched) {
        NSLog(fmt::format("Cannot watch defaults file {}: {}", path, std::strerror(errno)));
        if (descriptor >= 0)
            ::close(descriptor);
        return nullptr;
    }
    auto observer = makeObject<DefaultsFileObserver>(descriptor, std::move(name), std::move(handler));
    // The observer owns the source and the source owns this block, so a strong pointer would keep
    // both alive for good. Locking it also keeps the observer alive while its handler runs, even
    // if the handler releases it.
    std::weak_ptr<DefaultsFileObserver> weakObserver = observer;
    observer->m_source = RunLoopSource::forFileDescriptor(descriptor, [weakObserver] {
        if (auto self = weakObserver.lock())
            self->readEvents();
    });
    auto runLoop = NSRunLoop::currentRunLoop();
    runLoop->addSource(observer->m_source, NSRunLoopCommonModes);
    observer->m_runLoop = runLoop;
    return observer;
}

DefaultsFileObserver::DefaultsFileObserver(int descriptor, std::string name, std::function<void()> handler)
    : m_descriptor(descriptor)
    , m_name(std::move(name))
    , m_handler(std::move(handler))
{
}

DefaultsFileObserver::~DefaultsFileObserver()
{
    // The source leaves the run loop before the descriptor is closed, as the number may soon be
    // reused for another file.
    if (m_source) {
        m_source->invalidate();
        if (auto runLoop = m_runLoop.lock())
            runLoop->removeSource(m_source);
    }
    ::close(m_descriptor);
}

void DefaultsFileObserver::readEvents()
{
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    // Reads until nothing is left, so a burst of events, such as create, write and rename, gives a
    // single handler call.
    while (true) {
        ssize_t length = ::read(m_descriptor, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Events on the folder itself carry no name.
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF) || (event->len && m_name == event->name))
                changed = true;
            // len counts the NUL padding after the name: a 16-byte header with len 16 moves on by
            // 32.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (changed && m_handler)
        m_handler();
}
