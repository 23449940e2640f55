#pragma once

#include "QZFlipView.h"

#include <memory>

class NSImageView;
class QZPageModel;

// One picture of the guide's page strip, filling its page. Owned by the QZPageView; main thread.
class QZPageSubView : public QZFlipView {
    struct Passkey { };

public:
    static std::shared_ptr<QZPageSubView> withFrame(const NSRect& frame = {});
    explicit QZPageSubView(Passkey, const NSRect& frame);

    const std::shared_ptr<QZPageModel>& model() const { return m_model; }
    void setModel(std::shared_ptr<QZPageModel> model) { m_model = std::move(model); }
    const std::shared_ptr<NSImageView>& imageView();

    void layout() override;

private:
    std::shared_ptr<QZPageModel> m_model;
    std::shared_ptr<NSImageView> m_imageView;
};
