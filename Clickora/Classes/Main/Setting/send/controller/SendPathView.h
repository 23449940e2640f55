#pragma once

#include "NSView.h"
#include "PathModel.h"

#include <memory>

class NSTextField;

// The folder tables' path column: the path as stored ("~" kept); the page sets the text. Shared by the Send to
// and Common Folders pages; owned by its table row; main thread.
class SendPathView : public NSView {
    struct Passkey { };

public:
    static const std::string& identifier();
    static std::shared_ptr<SendPathView> withFrame(const NSRect& frame = {});
    explicit SendPathView(Passkey, const NSRect& frame);

    const PathModelRef& model() const { return m_model; }
    void setModel(PathModelRef model) { m_model = std::move(model); }
    const std::shared_ptr<NSTextField>& titleLabel();

    void layout() override;

private:
    PathModelRef m_model;
    std::shared_ptr<NSTextField> m_titleLabel;
};
