/*
 * Assembles three boxes, each with a stack inside it, and positions everything by hand in
 * viewDidLayout. Boxes and stacks are made on first access and joined in viewDidLoad. A layout
 * pass first divides the page's height among the boxes and then centres each stack from its box's
 * new frame, so that order matters. The QR code is generated locally from the account's address
 * when the third stack is first built.
 */
#include "ContactUsViewController.h"

#include "ColorMacro.h"
#include "CommandMacro.h"
#include "ContactBox.h"
#include "NSBitmapImageRep.h"
#include "NSButton+Extensions.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSStackView.h"
#include "NSTextField.h"
#include "QZFlipView.h"
#include "ServicesProvider.h"
#include "SettingPageLinks.h"
#include "StringLocal.h"

#include <cmath>

namespace {

constexpr CGFloat kInset = 40;
constexpr CGFloat kGap = 20;
constexpr CGFloat kQRCodeSize = 80;

// A row of a text and a link: the text gives way first where the box is too narrow.
std::shared_ptr<NSStackView> linkRow(const std::string& text, const std::string& link, const char* address)
{
    auto stack = makeObject<NSStackView>();
    stack->setOrientation(NSUserInterfaceLayoutOrientation::horizontal);
    stack->setDistribution(NSStackViewDistribution::fillProportionally);
    stack->setSpacing(5);
    auto label = NSTextField::labelWithString(String::local(text));
    label->setLineBreakMode(NSLineBreakMode::byTruncatingTail);
    label->setContentCompressionResistancePriority(
        NSLayoutPriorityDefaultLow, NSLayoutConstraintOrientation::horizontal);
    // The handler keeps the pointer and not a copy of the characters, so the address has to
    // outlive the button.
    auto button = NSButtonWithTitle(String::local(link), [address](NSControl&) { OpenUrl(address); });
    button->setContentTintColor(ControlAccentColor());
    button->setContentCompressionResistancePriority(
        NSLayoutPriorityDefaultHigh, NSLayoutConstraintOrientation::horizontal);
    stack->addArrangedSubview(label);
    stack->addArrangedSubview(button);
    return stack;
}

std::shared_ptr<NSTextField> accentLabel(const std::string& text)
{
    auto label = NSTextField::labelWithString(String::local(text));
    label->setTextColor(ControlAccentColor());
    return label;
}

// The stack at the size its content gives it (no wider than the box), centred in the box on whole points of
// the page, so that the QR code's pixels meet the screen's.
void centre(NSStackView& stack, const ContactBox& box)
{
    // Needs the box's frame to be set already. The rounding is done in page coordinates and the
    // box's origin is then subtracted, since the stack lives inside the box. For a box at y 193.5
    // and 133.5 high with a stack 80 high, 193.5 + 26.75 rounds to 220, so the stack's y is 26.5;
    // that half point is intended, as it cancels the box's own.
    NSRect frame = box.frame();
    NSSize size = stack.fittingSize();
    size.width = std::min(size.width, frame.size.width);
    size.height = std::min(size.height, frame.size.height);
    NSPoint origin { std::round(frame.origin.x + (frame.size.width - size.width) / 2) - frame.origin.x,
        std::round(frame.origin.y + (frame.size.height - size.height) / 2) - frame.origin.y };
    stack.setFrame({ origin, size });
}

} // namespace

std::shared_ptr<NSImage> ContactUsViewController::qrCodeImage()
{
    // A bitmap per screen scale whose modules are at least two pixels, so that they are drawn sharp and a phone
    // reads them; a lower error correction where the address does not fit otherwise.
    auto image = std::make_shared<NSImage>(NSSize { kQRCodeSize, kQRCodeSize });
    using Correction = ServicesProvider::QRCorrection;
    // Asks for 80 pixels at scale 1 and 160 at scale 2, both shown at 80 points.
    for (int scale : { 1, 2 }) {
        // Runs from the strongest correction to the weakest, since a stronger one needs more
        // modules for the same address. The first that gives a usable bitmap wins, and the break
        // ends this inner loop only, so each scale makes its own choice.
        for (auto correction : { Correction::quartile, Correction::medium, Correction::low }) {
            auto png = ServicesProvider::qrCodePNG(kNewsAccountURL, int(kQRCodeSize) * scale, correction, 2);
            if (auto rep = png ? NSBitmapImageRep::imageRepWithData(*png) : nullptr) {
                image->addRepresentation(rep);
                break;
            }
        }
    }
    // One scale is enough: if nothing fits in 80 pixels but something does in 160, the image is
    // still returned with that single bitmap.
    return image->representations().empty() ? nullptr : image;
}

const std::shared_ptr<ContactBox>& ContactUsViewController::box1()
{
    if (!m_box1)
        m_box1 = ContactBox::make("contact_icon", String::local("User Support"));
    return m_box1;
}

const std::shared_ptr<ContactBox>& ContactUsViewController::box2()
{
    if (!m_box2)
        m_box2 = ContactBox::make("communication_icon", String::local("User Communication"));
    return m_box2;
}

const std::shared_ptr<ContactBox>& ContactUsViewController::box3()
{
    if (!m_box3)
        m_box3 = ContactBox::make("news_icon", String::local("Information Notice"));
    return m_box3;
}

const std::shared_ptr<NSStackView>& ContactUsViewController::stack1()
{
    if (!m_stack1)
        m_stack1 = linkRow("Official Website User Support:", "Manual support >>", kUserSupportURL);
    return m_stack1;
}

const std::shared_ptr<NSStackView>& ContactUsViewController::stack2()
{
    if (!m_stack2)
        m_stack2 = linkRow("QQ Exchange Group:", "Click to join >>", kUserGroupURL);
    return m_stack2;
}

const std::shared_ptr<NSStackView>& ContactUsViewController::stack3()
{
    if (!m_stack3) {
        m_stack3 = makeObject<NSStackView>();
        m_stack3->setOrientation(NSUserInterfaceLayoutOrientation::horizontal);
        m_stack3->setDistribution(NSStackViewDistribution::fillProportionally);
        m_stack3->setSpacing(20);
        auto picture = makeObject<NSImageView>(NSRect { {}, { kQRCodeSize, kQRCodeSize } });
        picture->setImageScaling(NSImageScaling::proportionallyUpOrDown);
        picture->setImage(qrCodeImage());
        // When the row has too little width, the low priority lets the picture shrink before the
        // lines of text; proportional scaling keeps the code square.
        picture->setContentCompressionResistancePriority(
            NSLayoutPriorityDefaultLow, NSLayoutConstraintOrientation::horizontal);
        auto lines = makeObject<NSStackView>();
        lines->setOrientation(NSUserInterfaceLayoutOrientation::vertical);
        lines->setDistribution(NSStackViewDistribution::fillProportionally);
        lines->setSpacing(10);
        lines->setAlignment(NSLayoutAttribute::leading);
        lines->addArrangedSubview(accentLabel("Attention Wechat"));
        lines->addArrangedSubview(accentLabel("Get Lastest Info"));
        m_stack3->addArrangedSubview(picture);
        m_stack3->addArrangedSubview(lines);
    }
    return m_stack3;
}

void ContactUsViewController::loadView() { setView(makeObject<QZFlipView>()); }

void ContactUsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->addSubview(box1());
    view()->addSubview(box2());
    view()->addSubview(box3());
    // Each stack goes into its box and not into the page, which is why centre() returns to the
    // box's coordinates.
    box1()->addSubview(stack1());
    box2()->addSubview(stack2());
    box3()->addSubview(stack3());
}

void ContactUsViewController::viewDidAppear()
{
    BaseViewController::viewDidAppear();
    // Has the boxes and stacks placed again from the current sizes each time the page is shown.
    view()->setNeedsLayout(true);
}

void ContactUsViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    auto size = view()->bounds().size;
    // Two insets and two gaps come off the height before it is split in three: a page 600 high
    // gives (600 - 80 - 40) / 3 = 160, with boxes at 40, 220 and 400, the last ending at 560. A
    // page too small for the margins gives boxes of size 0.
    NSSize boxSize { std::max<CGFloat>(0, size.width - 2 * kInset),
        std::max<CGFloat>(0, (size.height - 2 * kInset - 2 * kGap) / 3) };
    CGFloat top = kInset;
    for (auto& box : { box1(), box2(), box3() }) {
        box->setFrame({ { kInset, top }, boxSize });
        top += boxSize.height + kGap;
    }
    // Only after the loop, because centre() reads the frames just set.
    centre(*stack1(), *box1());
    centre(*stack2(), *box2());
    centre(*stack3(), *box3());
}
