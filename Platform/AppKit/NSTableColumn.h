#pragma once

#include "CGGeometry.h"
#include "NSObject.h"
#include "NSStringAttributes.h"

#include <limits>
#include <memory>
#include <string>

class NSTableView;

enum NSTableColumnResizingOptions : unsigned {
    NSTableColumnNoResizing = 0,
    NSTableColumnAutoresizingMask = 1 << 0,
    NSTableColumnUserResizingMask = 1 << 1,
};

// One column of a table: an identifier (the key the delegate's cell views are made by), a header title and a
// width kept within its minimum and maximum. Held by its table, which it refers to weakly. Main thread only.
class NSTableColumn : public NSObject {
public:
    explicit NSTableColumn(std::string identifier = {});

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    NSTextAlignment headerAlignment() const { return m_headerAlignment; }
    void setHeaderAlignment(NSTextAlignment alignment) { m_headerAlignment = alignment; }
    CGFloat width() const { return m_width; }
    // Clamped to the minimum and maximum width.
    void setWidth(CGFloat);
    CGFloat minWidth() const { return m_minWidth; }
    void setMinWidth(CGFloat);
    CGFloat maxWidth() const { return m_maxWidth; }
    void setMaxWidth(CGFloat);
    unsigned resizingMask() const { return m_resizingMask; }
    void setResizingMask(unsigned mask) { m_resizingMask = mask; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    std::shared_ptr<NSTableView> tableView() const { return m_tableView.lock(); }
    void setTableView(const std::shared_ptr<NSTableView>& tableView) { m_tableView = tableView; }

private:
    void tableNeedsTiling();

    std::string m_identifier;
    std::string m_title;
    NSTextAlignment m_headerAlignment { NSTextAlignment::natural };
    CGFloat m_width { 100 };
    CGFloat m_minWidth { 10 };
    CGFloat m_maxWidth { std::numeric_limits<CGFloat>::max() };
    unsigned m_resizingMask { NSTableColumnAutoresizingMask | NSTableColumnUserResizingMask };
    bool m_hidden { false };
    bool m_editable { true };
    std::weak_ptr<NSTableView> m_tableView;
};

using NSTableColumnRef = std::shared_ptr<NSTableColumn>;
