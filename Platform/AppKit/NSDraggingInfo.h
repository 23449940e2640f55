#pragma once

#include "CGGeometry.h"
#include "DragPasteboard.h"
#include "NSControlTypes.h"

#include <memory>

// What a drop target learns of a drag in progress: its pasteboard, its source, the operations the source
// allows and where the pointer is (in the window's coordinates). Made by the drag for its duration.
class NSDraggingInfo : public NSObject {
public:
    NSDraggingInfo(std::shared_ptr<DragPasteboard> pasteboard, const std::shared_ptr<NSObject>& source,
        unsigned sourceOperationMask)
        : m_pasteboard(std::move(pasteboard))
        , m_source(source)
        , m_sourceOperationMask(sourceOperationMask)
    {
    }

    const std::shared_ptr<DragPasteboard>& draggingPasteboard() const { return m_pasteboard; }
    std::shared_ptr<NSObject> draggingSource() const { return m_source.lock(); }
    unsigned draggingSourceOperationMask() const { return m_sourceOperationMask; }
    NSPoint draggingLocation() const { return m_location; }
    void setDraggingLocation(NSPoint location) { m_location = location; }

private:
    std::shared_ptr<DragPasteboard> m_pasteboard;
    std::weak_ptr<NSObject> m_source;
    unsigned m_sourceOperationMask;
    NSPoint m_location {};
};
