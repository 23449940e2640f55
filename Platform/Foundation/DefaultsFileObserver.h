#pragma once

#include "NSObject.h"

#include <functional>
#include <memory>
#include <string>

class NSRunLoop;
class RunLoopSource;

// Watches one defaults file for changes by any process (inotify on its folder): each time the file is
// written, replaced, moved away or removed, the handler runs once on the run loop of the thread that made the
// observer. Owned by whoever wants the changes; releasing it ends the observation.
class DefaultsFileObserver : public NSObject {
public:
    // nullptr (logged) when the folder cannot be watched.
    static std::shared_ptr<DefaultsFileObserver> observe(const std::string& path, std::function<void()> handler);

    DefaultsFileObserver(int descriptor, std::string name, std::function<void()> handler);
    ~DefaultsFileObserver() override;

private:
    void readEvents();

    int m_descriptor;
    std::string m_name;
    std::function<void()> m_handler;
    std::shared_ptr<RunLoopSource> m_source;
    std::weak_ptr<NSRunLoop> m_runLoop;
};
