/*
 * Puts title-bar buttons, alone and in rows, into a window and checks their frames, colours and
 * reactions to the window's state, the pointer and clicks. A lone button follows the pointer
 * through its own tracking area; in a row the buttons have none, and hovering the row lights them
 * together. Changes between the full-screen and exit buttons come with a delay, so those tests
 * advance the clock by hand. Drawing is judged by one pixel at a button's centre.
 */
#include "NSApplication.h"
#include "NSBitmapImageRep.h"
#include "NSEvent.h"
#include "NSGraphicsContext.h"
#include "NSWindow.h"
#include "PlatformTestFixture.h"
#include "QZWindowButton.h"
#include "QZWindowOperateView.h"
#include "UIDriver.h"

#include <gtest/gtest.h>

namespace {

using Type = QZWindowButtonType;

class QZWindowButtonTest : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        NSApplication::resetSharedApplicationForTesting();
        NSEvent::resetForTesting();
        // Made after the application and event state are reset, so nothing from an earlier test
        // reaches it. TearDown releases it before resetting the application again.
        m_window = makeObject<NSWindow>(NSRect { { 100, 100 }, { 300, 200 } },
            NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable);
        m_window->orderFront();
    }
    void TearDown() override
    {
        m_window = nullptr;
        NSApplication::resetSharedApplicationForTesting();
        PlatformTestFixture::TearDown();
    }

    // The colour at the centre of a 13 by 13 button drawn at scale 4, and whether its glyph shows there.
    static CGColor centreColor(QZWindowButton& button)
    {
        button.setFrameSize({ 13, 13 });
        auto context = NSGraphicsContext::bitmapContext({ .size = { 13, 13 }, .scale = 4, .flipped = true });
        {
            NSGraphicsContextScope scope(context);
            button.drawRect(button.bounds());
        }
        // The button is 13 points wide at scale 4, so 52 pixels, and 26 is the middle. The scope
        // above has ended, so the context is no longer current when its image is read.
        return context->bitmapImageRep()->colorAt(26, 26);
    }

    std::shared_ptr<NSWindow> m_window;
};

TEST_F(QZWindowButtonTest, RowFramesAndButtons)
{
    struct Case {
        std::vector<Type> types;
        CGFloat width;
        std::vector<CGFloat> xs;
    };
    // Buttons are 13 wide with gaps of 7.5, so they start 20.5 apart: two types need 13 + 7.5 + 13
    // = 33.5, three need 54. An exit type in the list counts towards the width but gets no button,
    // hence 33.5 with one position.
    for (auto& c :
        { Case { { Type::close, Type::miniaturize }, 33.5, { 0, 20.5 } }, Case { { Type::miniaturize }, 13, { 0 } },
            Case { { Type::close, Type::miniaturize, Type::fullScreen }, 54, { 0, 20.5, 41 } },
            Case { { Type::close, Type::exitFullScreen }, 33.5, { 0 } }, Case { {}, 0, {} } }) {
        SCOPED_TRACE(c.width);
        auto row = QZWindowOperateView::withButtonTypes(c.types);
        EXPECT_EQ(row->frame().size, (NSSize { c.width, 15 }));
        row->layoutSubtreeIfNeeded();
        // Asserted because the loop below indexes the subviews by the expected positions.
        ASSERT_EQ(row->subviews().size(), c.xs.size());
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            auto button = std::dynamic_pointer_cast<QZWindowButton>(row->subviews()[i]);
            EXPECT_EQ(button->frame(), (NSRect { { c.xs[i], 1 }, { 13, 13 } }));
            EXPECT_TRUE(button->ignoreMouseHover());
            EXPECT_TRUE(button->trackingAreas().empty());
        }
    }
    auto row = QZWindowOperateView::withButtonTypes({ Type::close });
    EXPECT_TRUE(row->button(Type::close));
    EXPECT_FALSE(row->button(Type::fullScreen));

    // Rebuilding removes every subview, also the owner's; no list leaves the row empty at its frame.
    row->addSubview(makeObject<NSView>());
    row->setButtonTypes(std::vector { Type::miniaturize, Type::fullScreen });
    EXPECT_EQ(row->subviews().size(), 2u);
    row->setFrameOrigin({ 20, 15 });
    row->setButtonTypes(std::nullopt);
    EXPECT_TRUE(row->subviews().empty());
    // The width is still that of the two buttons built before. An absent list keeps the frame,
    // whereas an empty list at creation gives width zero.
    EXPECT_EQ(row->frame(), (NSRect { { 20, 15 }, { 33.5, 15 } }));
}

TEST_F(QZWindowButtonTest, Drawing)
{
    struct Case {
        const char* name;
        Type type;
        bool active, hover, fullScreen;
        CGColor centre; // at the centre: the gradient's start, or the glyph
    };
    auto rgb = [](int r, int g, int b) { return CGColor { r / 255.0, g / 255.0, b / 255.0, 1 }; };
    // The rows also show which state wins: hovering colours a button even when it is inactive, and
    // full screen turns the minus grey even when it is active and hovered.
    const Case cases[] = {
        { "inactive close is grey", Type::close, false, false, false, rgb(79, 83, 79) },
        { "inactive green is grey", Type::fullScreen, false, false, false, rgb(79, 83, 79) },
        { "active close is red", Type::close, true, false, false, rgb(255, 95, 86) },
        { "hovered close shows its cross", Type::close, false, true, false, rgb(77, 0, 0) },
        { "hovered minus", Type::miniaturize, true, true, false, rgb(153, 88, 1) },
        { "full-screen minus is the second grey, no glyph", Type::miniaturize, true, true, true, rgb(94, 98, 94) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = makeObject<QZWindowButton>(c.type);
        button->setIsActive(c.active);
        button->setIsHover(c.hover);
        button->setIsWindowFullScreen(c.fullScreen);
        CGColor color = centreColor(*button);
        // A tolerance of 0.03 is under 8 steps of 255. The two greys differ by 15 steps in each
        // channel, so they cannot be mistaken for each other.
        EXPECT_NEAR(color.red, c.centre.red, 0.03);
        EXPECT_NEAR(color.green, c.centre.green, 0.03);
        EXPECT_NEAR(color.blue, c.centre.blue, 0.03);
    }
}

TEST_F(QZWindowButtonTest, ButtonFollowsKeyAndFullScreenState)
{
    auto button = makeObject<QZWindowButton>(Type::miniaturize);
    button->setFrame({ { 10, 10 }, { 13, 13 } });
    m_window->makeKeyWindow();
    m_window->contentView()->addSubview(button);
    EXPECT_FALSE(button->isActive()); // the current key state is not read
    // The window became key before the button was added, so the button missed that change.
    // Resigning and becoming key again produces one it can see.
    m_window->resignKeyWindow();
    m_window->makeKeyWindow();
    EXPECT_TRUE(button->isActive());
    m_window->resignKeyWindow();
    EXPECT_FALSE(button->isActive());

    m_window->toggleFullScreen();
    EXPECT_TRUE(button->isWindowFullScreen());
    // The minus button is disabled for as long as the window is in full screen.
    EXPECT_FALSE(button->isEnabled());
    m_window->toggleFullScreen();
    EXPECT_FALSE(button->isWindowFullScreen());
    EXPECT_TRUE(button->isEnabled());

    // A lone button hovers by its own tracking area.
    ASSERT_EQ(button->trackingAreas().size(), 1u);
    UIDriver driver(m_window);
    driver.movePointerTo(*button);
    EXPECT_TRUE(button->isHover());
    driver.movePointer({ 200, 150 });
    EXPECT_FALSE(button->isHover());
    button->setIgnoreMouseHover(true);
    EXPECT_TRUE(button->trackingAreas().empty());
}

TEST_F(QZWindowButtonTest, RowLightsTogetherAndClicksActOnTheWindow)
{
    auto row = QZWindowOperateView::withButtonTypes({ Type::close, Type::miniaturize, Type::fullScreen });
    row->setFrameOrigin({ 20, 15 });
    m_window->contentView()->addSubview(row);
    // Layout gives the buttons their frames, so it runs before the pointer is aimed at them.
    m_window->layoutIfNeeded();
    std::vector<Type> reported;
    row->setOperateHandler([&](Type type) { reported.push_back(type); });
    UIDriver driver(m_window);

    driver.movePointerTo(*row);
    for (auto& view : row->subviews())
        EXPECT_TRUE(std::dynamic_pointer_cast<QZWindowButton>(view)->isHover());

    // Held across the clicks because this same object changes its type. Once it is the exit
    // button, looking it up by the full-screen type would no longer find it.
    auto green = row->button(Type::fullScreen);
    driver.click(*green);
    EXPECT_EQ(reported, (std::vector { Type::fullScreen }));
    EXPECT_TRUE(m_window->styleMask() & NSWindowStyleMaskFullScreen);
    // The click ends the hover of the whole row although the pointer was not moved away.
    for (auto& view : row->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<QZWindowButton>(view)->isHover());
    clock().advance(0.2);
    EXPECT_EQ(green->buttonType(), Type::exitFullScreen);

    driver.click(*green);
    EXPECT_EQ(reported.back(), Type::exitFullScreen);
    EXPECT_FALSE(m_window->styleMask() & NSWindowStyleMaskFullScreen);
    clock().advance(0.2);
    EXPECT_EQ(green->buttonType(), Type::fullScreen);

    driver.click(*row->button(Type::miniaturize));
    EXPECT_TRUE(m_window->isMiniaturized());
    // The window is brought back first so that the close button can be clicked.
    m_window->deminiaturize();
    driver.click(*row->button(Type::close));
    EXPECT_EQ(reported.back(), Type::close);
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(QZWindowButtonTest, RowInAFullScreenWindowShowsTheExitButton)
{
    m_window->toggleFullScreen();
    auto row = QZWindowOperateView::withButtonTypes({ Type::close, Type::fullScreen });
    m_window->contentView()->addSubview(row);
    // The window was in full screen before the row was added, so the row sees no transition. It
    // still shows the full-screen button after 0.4 seconds and the exit button by 0.5.
    clock().advance(0.4);
    EXPECT_EQ(row->button(Type::fullScreen)->buttonType(), Type::fullScreen);
    clock().advance(0.1);
    EXPECT_FALSE(row->button(Type::fullScreen));
    EXPECT_TRUE(row->button(Type::exitFullScreen));
}

} // namespace
