/*
 * Times how long a window with many views takes to lay out, draw and save as a PNG. One benchmark
 * runs the whole path, and two others run the drawing and the PNG writing alone, so a change in
 * the total can be traced to one half. All three draw the same window, built once before the timed
 * loop. Both benchmarks that draw mark every view for layout in each pass, and both that write
 * reuse one temporary path and delete the file at the end.
 */
#include "CALayer.h"
#include "CATextLayer.h"
#include "NSApplication.h"
#include "NSBitmapImageRep.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSStringDrawing.h"
#include "NSView.h"
#include "NSWindow.h"
#include "PNGWriter.h"
#include "WindowRenderer.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fmt/format.h>

namespace {

// A view that draws one line of text at the left and keeps its first subview, if it has one, at
// the right edge.
class Row : public NSView {
public:
    Row(NSRect frame, std::string text)
        : NSView(frame)
        , m_text(std::move(text))
    {
    }
    bool isFlipped() const override { return true; }
    void layout() override
    {
        NSView::layout();
        // The position follows the current width: at 660 wide the switch starts at x 614 and ends
        // at 650, 10 short of the edge. The text rectangle in drawRect ends at 602, so the two do
        // not meet.
        if (!subviews().empty())
            subviews().front()->setFrame(NSMakeRect(bounds().size.width - 46, 6, 36, 20));
    }
    void drawRect(const NSRect&) override
    {
        NSStringDrawInRect(m_text, NSMakeRect(12, 8, bounds().size.width - 70, 18),
            { .font = NSFont::systemFontOfSize(13), .foregroundColor = NSColor::labelColor() });
    }

private:
    std::string m_text;
};

// A settings-like window: a sidebar of 20 buttons and a page of 60 rows with a switch each, plus labels,
// about 200 views in all.
std::shared_ptr<NSWindow> makeWindow()
{
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 900, 700),
        NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskFullSizeContentView);
    window->setTitle("Clickora");
    auto content = window->contentView();
    auto sidebar = makeObject<NSView>(NSMakeRect(0, 0, 200, 700));
    sidebar->setWantsLayer(true);
    sidebar->layer()->setBackgroundColor(CGColor { 0.93, 0.93, 0.95, 1 });
    content->addSubview(sidebar);
    for (int i = 0; i < 20; ++i) {
        // The sidebar is a plain, unflipped view, so y counts from the bottom and falls by 32 per
        // button: the first is at 660, the last at 52, with gaps of 4.
        auto button = makeObject<NSView>(NSMakeRect(12, 660 - 32.0 * i, 176, 28));
        button->setWantsLayer(true);
        button->layer()->setCornerRadius(6);
        button->layer()->setBackgroundColor(i == 0 ? CGColor { 0.2, 0.5, 1, 1 } : CGColor { 1, 1, 1, 0 });
        // The label is a layer, not a view, so forEachViewInTree does not visit it.
        auto label = CATextLayer::layer();
        label->setString(fmt::format("Page {}", i + 1));
        label->setFontSize(13);
        label->setForegroundColor(CGColor { 0, 0, 0, 1 });
        label->setFrame(NSMakeRect(32, 6, 140, 18));
        button->layer()->addSublayer(label);
        sidebar->addSubview(button);
    }
    auto page = makeObject<Row>(NSMakeRect(200, 0, 700, 700), "");
    content->addSubview(page);
    for (int i = 0; i < 60; ++i) {
        // Rows are 32 high but step by 11, so they overlap. This lets 60 fit: the last starts at
        // 659 and ends at 691, inside the page height of 700.
        auto row = makeObject<Row>(NSMakeRect(20, 10 + 11.0 * i, 660, 32), fmt::format("Menu item {}", i + 1));
        row->setWantsLayer(true);
        row->layer()->setBackgroundColor(CGColor { 1, 1, 1, 1 });
        row->layer()->setBorderColor(CGColor { 0.85, 0.85, 0.85, 1 });
        row->layer()->setBorderWidth(1);
        row->layer()->setCornerRadius(8);
        // Made without a frame; the layout method of the row gives it 36 by 20, which the knob
        // below relies on for its margin of 2.
        auto toggle = makeObject<NSView>();
        toggle->setWantsLayer(true);
        toggle->layer()->setCornerRadius(10);
        toggle->layer()->setBackgroundColor(CGColor { 0.2, 0.8, 0.3, 1 });
        row->addSubview(toggle);
        auto knob = makeObject<NSView>(NSMakeRect(18, 2, 16, 16));
        knob->setWantsLayer(true);
        knob->layer()->setCornerRadius(8);
        knob->layer()->setBackgroundColor(CGColor { 1, 1, 1, 1 });
        toggle->addSubview(knob);
        page->addSubview(row);
    }
    return window;
}

void layoutAndRenderWindowToPNG(benchmark::State& state)
{
    auto window = makeWindow();
    auto path = (std::filesystem::temp_directory_path() / "clickora-window-render-bench.png").string();
    for (auto _ : state) {
        // Layout clears the flag, so without setting it again later passes would have no layout
        // work left to time.
        window->frameView()->forEachViewInTree([](NSView& view) { view.setNeedsLayout(true); });
        auto rep = WindowRenderer::render(*window);
        benchmark::DoNotOptimize(PNGWriter::write(rep.get(), path));
    }
    std::filesystem::remove(path);
}
BENCHMARK(layoutAndRenderWindowToPNG)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The two halves of the above: drawing the tree, and encoding and writing the picture.
void layoutAndRenderWindow(benchmark::State& state)
{
    auto window = makeWindow();
    for (auto _ : state) {
        window->frameView()->forEachViewInTree([](NSView& view) { view.setNeedsLayout(true); });
        benchmark::DoNotOptimize(WindowRenderer::render(*window));
    }
}
BENCHMARK(layoutAndRenderWindow)->Unit(benchmark::kMillisecond);

void writeWindowPNG(benchmark::State& state)
{
    // Drawn once, outside the timed loop, so the passes measure only PNGWriter::write on the same
    // picture.
    auto rep = WindowRenderer::render(*makeWindow());
    auto path = (std::filesystem::temp_directory_path() / "clickora-window-render-bench.png").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(PNGWriter::write(rep.get(), path));
    std::filesystem::remove(path);
}
BENCHMARK(writeWindowPNG)->Unit(benchmark::kMillisecond);

} // namespace
