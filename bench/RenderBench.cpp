/*
 * Times two drawing tasks: measuring one label, and painting a small window into a bitmap created
 * afresh on each pass.
 */
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "NSStringDrawing.h"
#include "String+Size.h"

#include <benchmark/benchmark.h>

namespace {

void measureLabel(benchmark::State& state)
{
    // Fetched before the loop, so the time covers the measuring alone.
    auto font = NSFont::systemFontOfSize(13);
    for (auto _ : state)
        benchmark::DoNotOptimize(String::sizeWith("Open in Terminal with the selected folder", 200, font));
}
BENCHMARK(measureLabel);

void drawSmallWindow(benchmark::State& state)
{
    auto font = NSFont::systemFontOfSize(13);
    for (auto _ : state) {
        // At scale 2 the 320 by 200 area takes 640 by 400 pixels, and creating them counts in each
        // pass.
        auto context = NSGraphicsContext::bitmapContext({ .size = { 320, 200 }, .scale = 2, .flipped = true });
        // The drawing calls below name no context; they rely on this scope.
        NSGraphicsContextScope scope(context);
        NSColor::windowBackgroundColor()->setFill();
        NSRectFill(NSMakeRect(0, 0, 320, 200));
        NSColor::controlAccentColor()->setFill();
        NSBezierPath::bezierPathWithRoundedRect(NSMakeRect(20, 20, 120, 32), 8, 8)->fill();
        NSStringDrawInRect("Clickora settings", NSMakeRect(20, 70, 280, 40),
            { .font = font, .foregroundColor = NSColor::labelColor() });
        benchmark::DoNotOptimize(context->bitmapImageRep());
    }
}
BENCHMARK(drawSmallWindow);

} // namespace
