#pragma once

#include "BaseBox.h"

#include <memory>
#include <string>

class TitleView;

// A box of the Contact page: the rounded, appearance-tinted box with a section header in its top-left corner.
// Owned by the page's view; main thread.
class ContactBox : public BaseBox {
public:
    using BaseBox::BaseBox;

    // A ready box whose header shows the named image resource and the (already localised) title.
    static std::shared_ptr<ContactBox> make(const std::string& image, const std::string& title);

    const std::shared_ptr<TitleView>& titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<TitleView> view) { m_titleView = std::move(view); }

    bool isFlipped() const override { return true; }
    void layout() override;

private:
    std::shared_ptr<TitleView> m_titleView;
};
