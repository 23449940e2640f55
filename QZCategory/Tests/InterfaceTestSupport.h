#pragma once

#include "NSApplication.h"
#include "NSEvent.h"
#include "NSWindow.h"
#include "Presenter.h"
#include "QZFlipView.h"
#include "ScriptedPresenter.h"
#include "Selector.h"
#include "SessionTestFixture.h"
#include "UIDriver.h"

#include <string>
#include <vector>

// A fresh application, input state and scripted presenter over an in-process session and a throwaway home,
// on the manual clock, for the interface extensions.
class InterfaceTest : public SessionTestFixture {
protected:
    void SetUp() override
    {
        SessionTestFixture::SetUp();
        NSApplication::resetSharedApplicationForTesting();
        NSEvent::resetForTesting();
        presenter = std::make_shared<ScriptedPresenter>();
        Presenter::setCurrent(presenter);
    }
    void TearDown() override
    {
        Presenter::setCurrent(nullptr);
        presenter.reset();
        NSApplication::resetSharedApplicationForTesting();
        NSEvent::resetForTesting();
        SessionTestFixture::TearDown();
    }

    // A borderless key window whose content view is a flipped container.
    static std::shared_ptr<NSWindow> makeWindow(NSSize size = { 300, 200 })
    {
        auto window = makeObject<NSWindow>(NSRect { { 100, 100 }, size }, NSWindowStyleMaskBorderless);
        window->setContentView(makeObject<QZFlipView>(NSRect { { 0, 0 }, size }));
        window->makeKeyAndOrderFront();
        return window;
    }

    std::shared_ptr<ScriptedPresenter> presenter;
};

// A target recording the actions it receives with their senders.
class ActionLog : public NSObject {
public:
    const SelectorTable* selectorTable() const override
    {
        static const SelectorTable table(nullptr, { SelectorTable::action("clicked:", &ActionLog::clicked) });
        return &table;
    }
    void clicked(const NSObjectRef& sender) { senders.push_back(sender); }
    std::vector<NSObjectRef> senders;
};
