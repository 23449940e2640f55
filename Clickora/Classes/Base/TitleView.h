#pragma once

#include "NSView.h"

#include <memory>
#include <string>

class NSImageView;
class NSTextField;

// A section header of the General page and the Contact page's box: an icon and a title beside it. Owned by its
// page's view; main thread.
class TitleView : public NSView {
    struct Passkey { };

public:
    // A header showing the named image resource and the (already localised) title.
    static std::shared_ptr<TitleView> make(const std::string& image, const std::string& title);
    explicit TitleView(Passkey, const NSRect& frame = {});

    const std::shared_ptr<NSImageView>& iconView();
    const std::shared_ptr<NSTextField>& titleLabel();

    void layout() override;

private:
    std::shared_ptr<NSImageView> m_iconView;
    std::shared_ptr<NSTextField> m_titleLabel;
};
