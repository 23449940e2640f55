#pragma once

#include "CGEvent.h"
#include "NSRunLoop.h"
#include "RunLoopSource.h"

#include <deque>
#include <memory>
#include <mutex>

class CFMachPort;
using CFMachPortRef = std::shared_ptr<CFMachPort>;
using CFRunLoopSourceRef = std::shared_ptr<RunLoopSource>;
using CFRunLoopRef = std::shared_ptr<NSRunLoop>;
using CGEventTapProxy = CFMachPort*;
using CGEventTapCallBack = CGEventRef (*)(CGEventTapProxy proxy, CGEventType type, CGEventRef event, void* userInfo);

enum CGEventTapPlacement : std::uint32_t { kCGHeadInsertEventTap = 0, kCGTailAppendEventTap = 1 };
enum CGEventTapOptions : std::uint32_t { kCGEventTapOptionDefault = 0, kCGEventTapOptionListenOnly = 1 };

inline const NSRunLoopMode kCFRunLoopCommonModes = NSRunLoopCommonModes;
inline const NSRunLoopMode kCFRunLoopDefaultMode = NSDefaultRunLoopMode;

// An event tap of the session: events of the mask pass through its callback before they reach their
// target; the callback's answer replaces the event, and a null answer swallows it (a listen-only tap only
// watches). Events wait for the tap's run-loop source: a tap whose source is in no running run loop does not
// answer, and the session disables it after its timeout, sending kCGEventTapDisabledByTimeout. Destroying the
// port removes the tap. Created and used on one thread (usually the main one).
class CFMachPort : public std::enable_shared_from_this<CFMachPort> {
public:
    CFMachPort(std::int64_t identifier, bool listenOnly, CGEventTapCallBack, void* userInfo);
    ~CFMachPort();

    std::int64_t identifier() const { return m_identifier; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);
    bool isValid() const { return m_valid; }
    void invalidate();
    const std::shared_ptr<RunLoopSource>& runLoopSource();

private:
    friend void receiveTapEvent(const Dictionary&);
    void enqueue(std::uint64_t serial, Dictionary event);
    void perform();

    std::int64_t m_identifier;
    bool m_listenOnly;
    CGEventTapCallBack m_callback;
    void* m_userInfo;
    bool m_enabled { true };
    bool m_valid { true };
    std::mutex m_mutex;
    std::deque<std::pair<std::uint64_t, Dictionary>> m_pending;
    std::shared_ptr<RunLoopSource> m_source;
};

// nullptr when the session refuses the tap, or when an active tap is asked for by a process that is not
// trusted for accessibility.
CFMachPortRef CGEventTapCreate(CGEventTapLocation, CGEventTapPlacement, CGEventTapOptions, CGEventMask eventsOfInterest,
    CGEventTapCallBack callback, void* userInfo);
void CGEventTapEnable(const CFMachPortRef& tap, bool enable);
bool CGEventTapIsEnabled(const CFMachPortRef& tap);
void CFMachPortInvalidate(const CFMachPortRef& port);
CFRunLoopSourceRef CFMachPortCreateRunLoopSource(void* allocator, const CFMachPortRef& port, long order);

CFRunLoopRef CFRunLoopGetCurrent();
CFRunLoopRef CFRunLoopGetMain();
void CFRunLoopAddSource(const CFRunLoopRef& runLoop, const CFRunLoopSourceRef& source, const NSRunLoopMode& mode);
void CFRunLoopRemoveSource(const CFRunLoopRef& runLoop, const CFRunLoopSourceRef& source, const NSRunLoopMode& mode);
