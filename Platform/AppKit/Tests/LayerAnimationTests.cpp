#include "AppKitTestFixture.h"
#include "CABasicAnimation.h"
#include "CALayer.h"
#include "CATransaction.h"
#include "NSAnimationContext.h"

#include <gtest/gtest.h>

namespace {

class LayerAnimationTest : public AppKitTestFixture { };

struct Delegate : CAAnimationDelegate {
    std::vector<std::string> log;
    void animationDidStart(const CAAnimationRef&) override { log.push_back("start"); }
    void animationDidStop(const CAAnimationRef&, bool finished) override
    {
        log.push_back(finished ? "finished" : "stopped");
    }
};

TEST_F(LayerAnimationTest, AnimationsCompleteOnTheClockAndTellTheirDelegate)
{
    auto layer = CALayer::layer();
    auto delegate = std::make_shared<Delegate>();
    auto slide = CABasicAnimation::animationWithKeyPath("transform.translation.x");
    slide->setDuration(2.5);
    slide->setToValue(Value(-100.0));
    slide->setDelegate(delegate);
    layer->addAnimation(slide, "scroll");
    EXPECT_NE(layer->animationForKey("scroll"), slide); // the layer keeps a copy
    clock().advance(2.4);
    EXPECT_EQ(delegate->log, std::vector<std::string> { "start" });
    clock().advance(0.1);
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "start", "finished" }));
    EXPECT_EQ(layer->animationForKey("scroll"), nullptr);

    // Kept on completion: stays attached after its end, and its stop is reported once.
    delegate->log.clear();
    slide->setRemovedOnCompletion(false);
    layer->addAnimation(slide, "scroll");
    clock().advance(3);
    EXPECT_NE(layer->animationForKey("scroll"), nullptr);
    layer->removeAllAnimations();
    clock().runUntilIdle();
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "start", "finished" }));

    // Removed early, or replaced under the same key: told it did not finish; its timer does nothing later.
    delegate->log.clear();
    layer->addAnimation(slide, "scroll");
    layer->addAnimation(slide, "scroll");
    layer->removeAnimationForKey("scroll");
    clock().advance(5);
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "start", "stopped", "start", "stopped" }));
}

TEST_F(LayerAnimationTest, TransactionAndAnimationGroupCompletionsWaitForTheirAnimations)
{
    auto layer = CALayer::layer();
    std::vector<double> completedAt;
    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { completedAt.push_back(clock().now()); });
    auto fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setDuration(1);
    layer->addAnimation(fade, "fade");
    CATransaction::commit();
    clock().advance(0.5);
    EXPECT_TRUE(completedAt.empty());
    clock().advance(0.5);
    EXPECT_EQ(completedAt, std::vector<double> { 1.0 });

    // A group without animations completes on the next turn; one with an animation of the group's
    // duration (the animation's own is 0) completes after that duration.
    bool emptyDone = false;
    NSAnimationContext::runAnimationGroup([](NSAnimationContext&) {}, [&] { emptyDone = true; });
    EXPECT_FALSE(emptyDone);
    clock().runUntilIdle();
    EXPECT_TRUE(emptyDone);
    bool done = false;
    NSAnimationContext::runAnimationGroup(
        [&](NSAnimationContext& context) {
            context.setDuration(0.3);
            layer->addAnimation(CABasicAnimation::animationWithKeyPath("opacity"), "");
        },
        [&] { done = true; });
    clock().advance(0.29);
    EXPECT_FALSE(done);
    clock().advance(0.01);
    EXPECT_TRUE(done);
}

} // namespace
