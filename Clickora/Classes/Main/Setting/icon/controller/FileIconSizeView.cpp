/*
 * Shows the icon's pixel size as centred text. Setting the model does not update the label;
 * refreshSize() has to be called afterwards.
 */
#include "FileIconSizeView.h"

#include "NSBitmapImageRep.h"
#include "NSControl+Extensions.h"
#include "NSImage.h"
#include "NSTextField.h"
#include "NSView+Frame.h"

#include <limits>

using namespace ViewFrame;

std::shared_ptr<FileIconSizeView> FileIconSizeView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<FileIconSizeView>(Passkey {}, frame);
    view->addSubview(view->titleLabel());
    return view;
}

FileIconSizeView::FileIconSizeView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const std::shared_ptr<NSTextField>& FileIconSizeView::titleLabel()
{
    if (!m_titleLabel)
        m_titleLabel = NSTextField::labelWithString("");
    return m_titleLabel;
}

void FileIconSizeView::refreshSize()
{
    if (!m_model)
        return;
    auto& image = m_model->iconImage();
    std::string text;
    // Reads the first representation's pixels, not the image's size in points: 512 by 512 pixels
    // gives "512 x 512". Without an image or representation the text becomes empty, which clears a
    // previous icon's size.
    if (image && !image->representations().empty()) {
        auto& first = *image->representations().front();
        text = std::to_string(first.pixelsWide()) + " x " + std::to_string(first.pixelsHigh());
    }
    titleLabel()->setStringValue(text);
    // The label is fitted to its text in layout(), so new text needs a new pass to stay centred.
    setNeedsLayout(true);
}

void FileIconSizeView::layout()
{
    NSView::layout();
    fitSize(*titleLabel(), std::numeric_limits<CGFloat>::max());
    setCenter(*titleLabel(), { bounds().size.width / 2, bounds().size.height / 2 });
}
