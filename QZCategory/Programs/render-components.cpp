// render-components <folder>: draws the library's interface components to PNG files for a person to look at:
// every message overlay style, the title-bar buttons in each state, a collection view, rounded layer corners,
// the scrolling label, the update window, alerts (modal and as a sheet) and the shortcut recorder in each of its
// states. Runs on a manual clock and an in-process session, so nothing waits.

#include "CALayer.h"
#include "CATextLayer.h"
#include "InProcessConnection.h"
#include "InProcessSession.h"
#include "ManualClock.h"
#include "NSAlert.h"
#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSBitmapImageRep.h"
#include "NSBundle.h"
#include "NSCollectionViewFlowLayout.h"
#include "NSCollectionViewItem.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSRunLoop.h"
#include "NSTextField.h"
#include "NSView.h"
#include "NSWindow.h"
#include "PNGWriter.h"
#include "QZCollectionView.h"
#include "QZHud.h"
#include "QZScrollLabel.h"
#include "QZShortcutManager.h"
#include "QZShortcutView.h"
#include "QZUpdateWindowController.h"
#include "QZWindowButton.h"
#include "QZWindowOperateView.h"
#include "Session.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"
#include "WindowRenderer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Pixels per point for every picture. Window, panel and canvas must share it, or the composed
// pictures would mix resolutions.
constexpr CGFloat kScale = 2;

// Reads the bytes unchanged, thanks to binary mode. A file that cannot be opened gives an empty
// string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::shared_ptr<NSWindow> makeWindow(const std::string& title, NSSize size)
{
    auto window = makeObject<NSWindow>(NSRect { { 200, 200 }, size },
        NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable);
    window->setTitle(title);
    window->makeKeyAndOrderFront();
    return window;
}

std::shared_ptr<NSTextField> label(const std::string& text, NSPoint origin, CGFloat size = 13)
{
    auto field = NSTextField::labelWithString(text);
    field->setFont(NSFont::systemFontOfSize(size));
    // The font must be set before this call, because the fitted size depends on it.
    field->sizeToFit();
    field->setFrameOrigin(origin);
    return field;
}

// Reports the outcome on standard output and also returns it, so callers can collect failures and
// still go on to the next picture.
bool write(NSWindow& window, const std::filesystem::path& path)
{
    bool written = WindowRenderer::renderToPNG(window, path.string(), { .scale = kScale });
    std::printf("%s %s\n", written ? "wrote" : "FAILED", path.c_str());
    return written;
}

// The size is in points while the bitmap holds kScale pixels per point; giving the image the point
// size lets it be drawn at its natural size on a canvas of the same scale.
std::shared_ptr<NSImage> imageOf(const std::shared_ptr<NSBitmapImageRep>& rep, NSSize size)
{
    auto image = makeObject<NSImage>(size);
    image->addRepresentation(rep);
    return image;
}

// The target window with the panel and its child windows drawn over it where they sit on screen.
bool writeWithPanel(NSWindow& target, NSWindow& panel, const std::filesystem::path& path)
{
    // Each window is rendered into a bitmap of its own first, and the two are then layered on a
    // canvas as large as the target. Parts of the panel that reach beyond the target's frame are
    // therefore cut off.
    auto base = WindowRenderer::render(target, { .scale = kScale });
    auto top = WindowRenderer::render(panel, { .scale = kScale });
    NSRect targetFrame = target.frame(), panelFrame = panel.frame();
    auto context = NSGraphicsContext::bitmapContext({ .size = targetFrame.size, .scale = kScale });
    bool written = false;
    // If a bitmap or the canvas is missing, nothing is drawn, written stays false and the picture
    // is reported as FAILED.
    if (base && top && context) {
        // Makes the canvas the current context until the end of the block; drawInRect has no
        // context parameter and draws into the current one.
        NSGraphicsContextScope scope(context);
        imageOf(base, targetFrame.size)->drawInRect({ {}, targetFrame.size });
        // The panel goes on top, so it is drawn second. Both frames are in screen coordinates, and
        // subtracting the target's origin gives the place on the canvas: a panel at (300, 260)
        // over a target at (200, 200) lands at (100, 60).
        imageOf(top, panelFrame.size)
            ->drawInRect({ { panelFrame.origin.x - targetFrame.origin.x, panelFrame.origin.y - targetFrame.origin.y },
                panelFrame.size });
        written = PNGWriter::write(context->bitmapImageRep().get(), path.string());
    }
    std::printf("%s %s\n", written ? "wrote" : "FAILED", path.c_str());
    return written;
}

// Draws two styles times five kinds, ten pictures in all, named like hud-success-dark.png. Each
// overlay gets a fresh window, so nothing from an earlier picture shows through.
bool renderHuds(const std::filesystem::path& folder)
{
    bool ok = true;
    for (auto style : { QZHudStyle::dark, QZHudStyle::light }) {
        std::string styleName = style == QZHudStyle::dark ? "dark" : "light";
        // The configuration is shared by all overlays, so it has to be set before this style's
        // overlays are shown; the default is put back after the loop.
        QZHud::setConfig({ .style = style });
        struct Kind {
            const char* name;
            std::function<QZHudRef(const NSWindowRef&)> show;
        };
        // One table entry per overlay kind. The wrappers give the differing show calls a single
        // signature, so the loop below can treat them alike.
        const Kind kinds[] = {
            { "message",
                [](auto& w) { return QZHud::showText("The settings were saved to the group container.", w, -1); } },
            { "success", [](auto& w) { return QZHud::showSuccess("Copied to the clipboard", w, -1); } },
            { "error", [](auto& w) { return QZHud::showError("The script could not be run", w, -1); } },
            { "progress", [](auto& w) { return QZHud::showProgress(0.426f, std::nullopt, w); } },
            { "loading", [](auto& w) { return QZHud::showLoading("Loading", w); } },
        };
        for (auto& kind : kinds) {
            auto window = makeWindow("Settings", { 420, 260 });
            auto content = window->contentView();
            content->addSubview(label("General", { 20, 200 }, 15));
            content->addSubview(label("Show the menu in the file manager", { 20, 170 }));
            content->addSubview(label("Open new windows in the front", { 20, 145 }));
            auto hud = kind.show(window);
            // With &= the right side runs even after an earlier failure, so one bad picture does
            // not suppress the others.
            ok &= writeWithPanel(*window, *hud, folder / ("hud-" + std::string(kind.name) + "-" + styleName + ".png"));
            // Hidden only after drawing, and before the window's last local reference goes at the
            // end of this pass.
            QZHud::hideHUD(hud);
        }
    }
    QZHud::setConfig({});
    return ok;
}

// Puts all the states into one picture, one row per state. Each row has its own set of three
// buttons, so the flags set for one row do not touch another.
bool renderWindowButtons(const std::filesystem::path& folder)
{
    auto window = makeWindow("Title-bar buttons", { 300, 200 });
    auto content = window->contentView();
    struct Row {
        const char* name;
        bool active;
        bool hover;
        bool fullScreen;
        bool pressed;
    };
    const Row rows[] = {
        { "normal (key window)", true, false, false, false },
        { "hover", true, true, false, false },
        { "pressed", true, true, false, true },
        { "inactive", false, false, false, false },
        { "full screen", true, true, true, false },
    };
    // Rows go downwards from the top in steps of 32: y is 160, 128, 96, 64 and 32, which keeps all
    // five inside the height of 200.
    CGFloat y = 160;
    for (auto& row : rows) {
        auto operate = QZWindowOperateView::withButtonTypes(
            { QZWindowButtonType::close, QZWindowButtonType::miniaturize, QZWindowButtonType::fullScreen });
        operate->setFrameOrigin({ 20, y });
        content->addSubview(operate);
        operate->layoutSubtreeIfNeeded();
        // The states are set directly on the buttons, so no pointer movement or real full-screen
        // change is needed. This relies on each subview being a QZWindowButton, as the cast result
        // is used without a test.
        for (auto& view : operate->subviews()) {
            auto button = std::dynamic_pointer_cast<QZWindowButton>(view);
            button->setIsActive(row.active);
            button->setIsHover(row.hover);
            button->setHighlighted(row.pressed);
            if (row.fullScreen) {
                button->setIsWindowFullScreen(true);
                // In the full-screen row the third button changes to its exit form, and hover is
                // applied again after the change of type.
                if (button->buttonType() == QZWindowButtonType::fullScreen)
                    button->setButtonType(QZWindowButtonType::exitFullScreen), button->setIsHover(true);
            }
        }
        content->addSubview(label(row.name, { 90, y - 1 }, 11));
        y -= 32;
    }
    return write(*window, folder / "window-buttons.png");
}

// A collection item that builds its view in code; overriding loadView avoids the nib that
// NSCollectionViewItem would otherwise look for. The colour and the title are added by the item
// handler in renderCollectionView.
class SwatchItem : public NSCollectionViewItem {
public:
    void loadView() override
    {
        auto view = makeObject<NSView>();
        // Must come before layer() is used, since a view without a backing layer has none to
        // return.
        view->setWantsLayer(true);
        view->layer()->setCornerRadius(8);
        setView(view);
    }
};

bool renderCollectionView(const std::filesystem::path& folder)
{
    auto window = makeWindow("Collection view", { 420, 300 });
    auto layout = makeObject<NSCollectionViewFlowLayout>();
    layout->setScrollDirection(NSCollectionViewScrollDirection::vertical);
    layout->setSectionInset({ 0, 0, 0, 0 });
    auto grid = QZCollectionView::withLayout(layout);
    // The identifier has to equal the one passed to makeItemWithIdentifier below, because items
    // are looked up by it.
    grid->registerItem<SwatchItem>("swatch");
    const std::vector<std::string> names { "Packwell", "Snapbay", "Terminal", "Editor", "Notes", "Archive", "Mail",
        "Photos", "Music", "Maps", "Books", "Clock" };
    // This handler and the next one capture names by reference, so the list must stay alive for as
    // long as the grid may ask for items.
    grid->setNumberOfItemsHandler([&](NSCollectionView&, long) { return long(names.size()); });
    grid->setItemHandler([&](NSCollectionView& view, const NSIndexPath& indexPath) {
        auto item = view.makeItemWithIdentifier("swatch", indexPath);
        // Runs from 0 up to, but not including, 1 and shifts the colour along the list. For item 6
        // of 12 it is 0.5, which gives red 0.6, green 0.7 and blue 0.65.
        CGFloat hue = CGFloat(indexPath.item) / CGFloat(names.size());
        item->view()->layer()->setBackgroundColor(
            CGColor { 0.35 + 0.5 * hue, 0.55 + 0.3 * (1 - hue), 0.85 - 0.4 * hue, 1 });
        auto title = label(names[indexPath.item], { 8, 8 }, 12);
        item->view()->addSubview(title);
        return item;
    });
    grid->setItemSizeHandler([](NSCollectionView&, const NSIndexPath&) { return NSSize { 90, 70 }; });
    grid->setSectionInsetHandler([](NSCollectionView&, long) { return NSEdgeInsets { 16, 16, 16, 16 }; });
    grid->setFrame(window->contentView()->bounds());
    window->contentView()->addSubview(grid);
    // Selects the second item of the first section, "Snapbay", so the picture is taken with a
    // selection in place.
    grid->collectionView()->selectItemsAtIndexPaths({ NSIndexPath::indexPathForItem(1, 0) });
    return write(*window, folder / "collection-view.png");
}

// Shows the same square with four corner radii. On a side of 80 points, radius 0 leaves sharp
// corners and radius 40, half the side, turns the square into a circle.
bool renderCorners(const std::filesystem::path& folder)
{
    auto window = makeWindow("Corners", { 420, 160 });
    CGFloat x = 20;
    for (CGFloat radius : { 0.0, 8.0, 20.0, 40.0 }) {
        auto view = makeObject<NSView>(NSRect { { x, 40 }, { 80, 80 } });
        view->setWantsLayer(true);
        view->layer()->setBackgroundColor(CGColor { 0.2, 0.5, 0.9, 1 });
        view->layer()->setCornerRadius(radius);
        view->layer()->setMasksToBounds(true);
        window->contentView()->addSubview(view);
        window->contentView()->addSubview(label("radius " + std::to_string(int(radius)), { x + 8, 16 }, 11));
        // Squares of 80 points with gaps of 20: x is 20, 120, 220 and 320, so the last one ends at
        // 400 in a window 420 wide.
        x += 100;
    }
    return write(*window, folder / "corners.png");
}

// Compares how the label treats text that is too long, at rest and hovered, with text that fits
// and with a label sized to its text. The first, second and third rows keep the fixed width of
// 200.
bool renderScrollLabels(const std::filesystem::path& folder)
{
    auto window = makeWindow("Scrolling label", { 400, 180 });
    auto content = window->contentView();
    const std::string longText = "A rather long file name that does not fit - Quarterly report (final) v3.pdf";
    struct Row {
        const char* caption;
        std::string text;
        bool hovered;
        bool sizeToFit;
    };
    const Row rows[] = {
        { "at rest (cut in the middle)", longText, false, false },
        { "hovered (full text slides)", longText, true, false },
        { "fits", "Short name.txt", false, false },
        { "size to fit", "Exactly as wide as its text", false, true },
    };
    CGFloat y = 140;
    for (auto& row : rows) {
        auto scroll = makeObject<QZScrollLabel>(NSRect { { 20, y }, { 200, 20 } });
        scroll->setTextColor(NSColor::labelColor());
        scroll->setStringValue(row.text);
        // Needs the text set above, and replaces the width of 200 given at creation.
        if (row.sizeToFit)
            scroll->sizeToFit();
        content->addSubview(scroll);
        scroll->layoutSubtreeIfNeeded();
        // Simulates the pointer entering, after the label has been laid out. The label is called
        // directly without an event, so its handler must cope with a null one.
        if (row.hovered)
            scroll->mouseEntered(nullptr);
        content->addSubview(label(row.caption, { 230, y + 2 }, 10));
        y -= 34;
    }
    return write(*window, folder / "scroll-label.png");
}

// Uses the real controller with sample release notes, and closes it after drawing so that its
// window is not left open for the later pictures.
bool renderUpdateWindow(const std::filesystem::path& folder)
{
    auto controller = QZUpdateWindowController::create();
    controller->configure("2.5.0",
        "What's new in 2.5.0:\n\n- Faster menus in large folders.\n- New file templates for Markdown and "
        "JSON.\n- Fixed a crash when a volume was ejected while its menu was open.",
        true);
    controller->showWindow();
    bool written = write(*controller->window(), folder / "update-window.png");
    controller->close();
    return written;
}

// The order of the titles matters: the first button added is the one that answers with
// NSAlertFirstButtonReturn. With an empty list no button is added here, and the alert falls back
// to its standard single one.
std::shared_ptr<NSAlert> makeAlert(
    const std::string& title, const std::string& message, const std::vector<std::string>& buttons)
{
    auto alert = makeObject<NSAlert>();
    alert->setMessageText(title);
    alert->setInformativeText(message);
    for (auto& button : buttons)
        alert->addButtonWithTitle(button);
    return alert;
}

// Draws the alerts through their windows without running them modally, so no call waits for a
// click. Three are drawn alone and the fourth as a sheet on a window.
bool renderAlerts(const std::filesystem::path& folder)
{
    bool ok = true;
    auto sync = makeAlert("Kind tips",
        "The configuration of this Mac differs from the one in the group container. Use the group container's?",
        { "OK", "Cancel" });
    sync->setShowsSuppressionButton(true);
    sync->setSuppressionButtonTitle("Sync Configuration");
    sync->setSuppressionButtonState(NSControlStateValueOn);
    ok &= write(*sync->window(), folder / "alert-checkbox.png");

    auto single = makeAlert("The folder could not be opened", "", {});
    ok &= write(*single->window(), folder / "alert-one-button.png");

    auto named = makeAlert("New file", "Type a name for the new file. It is created in the folder you right-clicked.",
        { "Create", "Cancel", "Don't Save" });
    auto field = NSTextField::textFieldWithString("Untitled.txt");
    // Sized before it is attached, because the alert arranges its content around the accessory's
    // frame.
    field->setFrameSize({ 260, 22 });
    named->setAccessoryView(field);
    ok &= write(*named->window(), folder / "alert-accessory.png");

    // As a sheet, drawn over the window it belongs to.
    auto window = makeWindow("Settings", { 520, 300 });
    window->contentView()->addSubview(label("General", { 20, 240 }, 15));
    auto sheet = makeAlert("Kind tips", "Uninstall Clickora tips", { "Quit", "View uninstall method" });
    // Returns at once, unlike a modal run, so the sheet can be drawn while it is attached. No
    // completion handler is passed, as the answer is not used.
    sheet->beginSheetModalForWindow(window, nullptr);
    ok &= writeWithPanel(*window, *sheet->window(), folder / "alert-sheet.png");
    // Detaches the sheet before the local alert and window go away; the code stands for the first
    // button, "Quit".
    window->endSheet(sheet->window(), NSAlertFirstButtonReturn);
    return ok;
}

} // namespace

// The recorder empty, recording, showing a shortcut and recording over one (whose hot key is paused
// meanwhile), in the light and the dark appearance.
bool renderShortcutRecorders(const std::filesystem::path& folder)
{
    bool ok = true;
    // Walks over pointers to the two name constants, so the file name can later be chosen by
    // comparing addresses.
    for (auto* appearanceName : { &NSAppearanceNameAqua, &NSAppearanceNameDarkAqua }) {
        // Set on the application before the window is created, so the window and its views take on
        // the appearance from the start.
        NSApp()->setAppearance(NSAppearance::appearanceNamed(*appearanceName));
        auto window = makeWindow("Shortcuts", { 400, 200 });
        auto content = window->contentView();
        content->addSubview(label("Keyboard shortcuts", { 20, 160 }, 15));
        struct Row {
            const char* title;
            std::shared_ptr<QZShortcut> shortcut;
            bool recording;
        };
        const Row rows[] = {
            { "Empty", nullptr, false },
            { "Recording", nullptr, true },
            { "With a shortcut", makeObject<QZShortcut>(40, NSEventModifierFlagControl | NSEventModifierFlagOption),
                false },
            { "Paused", makeObject<QZShortcut>(96, NSEventModifierFlagCommand | NSEventModifierFlagShift), true },
        };
        std::vector<std::shared_ptr<QZShortcutView>> views;
        CGFloat y = 120;
        for (auto& row : rows) {
            content->addSubview(label(row.title, { 20, y + 5 }));
            auto view = QZShortcutView::create({ { 150, y }, { 220, 28 } });
            content->addSubview(view);
            view->setShortcut(row.shortcut);
            view->layout();
            // Recording starts after the shortcut is set; that order is what makes the last row a
            // recording over an existing shortcut.
            view->setRecording(row.recording);
            // The views are kept because recording has to last until the picture is written, and
            // is stopped for each of them afterwards.
            views.push_back(view);
            y -= 34;
        }
        std::string name = appearanceName == &NSAppearanceNameAqua ? "light" : "dark";
        ok &= write(*window, folder / ("shortcut-recorder-" + name + ".png"));
        for (auto& view : views)
            view->setRecording(false);
    }
    // A null appearance removes the override, so the application follows the system setting again.
    NSApp()->setAppearance(nullptr);
    return ok;
}

// Exits with 0 when every picture was written or help was asked for, 1 when the folder could not
// be created or a picture failed, and 2 on wrong usage.
int main(int argc, char** argv)
{
    bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    // The count is tested before argv[1] is read. An argument starting with a dash is taken as an
    // option and refused; a folder with such a name can be given as "./-name".
    if (help || argc != 2 || argv[1][0] == '-') {
        std::fprintf(help ? stdout : stderr, "usage: %s <output folder>\n", argv[0]);
        return help ? 0 : 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    // With the error_code argument failures are reported through error instead of thrown, and a
    // folder that already exists is not an error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }

    auto clock = std::make_shared<ManualClock>();
    // Installed before any component is created, so that they all take the time from it. It is
    // moved forward once, after the last picture, so the drawing does not depend on how fast the
    // machine runs.
    Clock::install(clock);
    NSRunLoop::resetMainRunLoopForTesting();

    // A throw-away application bundle holding the overlay's icons.
    TemporaryDirectory directory;
    TestBundle bundle(directory.path() + "/Render.app");
    // The double-resolution icons match kScale, in a white and a black version for the two overlay
    // styles.
    for (const char* name :
        { "success_white@2x.png", "success_black@2x.png", "error_white@2x.png", "error_black@2x.png" })
        bundle.writeResource(
            std::string("QZHud.bundle/") + name, readFile(std::string(QZ_RESOURCES_DIR) + "/QZHud.bundle/" + name));
    for (const char* name : { "shortcut_recover_white_icon@2x.png", "shortcut_close_white_icon@2x.png",
             "shortcut_recover_black_icon@2x.png", "shortcut_close_black_icon@2x.png" })
        bundle.writeResource(std::string("QZShortcutManager.bundle/") + name,
            readFile(std::string(QZ_RESOURCES_DIR) + "/QZShortcutManager.bundle/" + name));
    // Comes after the resources are written and before the first component is drawn, since icons
    // are looked up in the main bundle.
    NSBundle::setMainBundlePathForTesting(bundle.path());
    // Key names and hot keys come from a session of the program's own.
    auto session = InProcessSession::create([clock] { return clock->now(); });
    Session::setCurrent(session->connect());

    bool ok = renderHuds(folder);
    ok &= renderWindowButtons(folder);
    ok &= renderCollectionView(folder);
    ok &= renderCorners(folder);
    ok &= renderScrollLabels(folder);
    ok &= renderUpdateWindow(folder);
    ok &= renderAlerts(folder);
    ok &= renderShortcutRecorders(folder);
    // Let the delayed steps run and drop whatever is left, while the process's services still exist.
    clock->advance(1);
    QZShortcutManager::resetSharedForTesting();
    NSRunLoop::resetMainRunLoopForTesting();
    // The session is detached before the bundle path is cleared, the reverse of the order in which
    // they were set up.
    Session::setCurrent(nullptr);
    NSBundle::setMainBundlePathForTesting(std::nullopt);
    return ok ? 0 : 1;
}
