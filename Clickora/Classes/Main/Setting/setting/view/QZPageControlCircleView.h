#pragma once

#include "QZControl.h"

#include <memory>

class NSColor;

// One dot of a page control: a circle that grows and takes the selected colour, animated, when selected. Owned
// by its QZPageControl; main thread.
class QZPageControlCircleView : public QZControl {
    struct Passkey { };

public:
    static std::shared_ptr<QZPageControlCircleView> withFrame(const NSRect& frame = {});
    explicit QZPageControlCircleView(Passkey, const NSRect& frame);

    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected) { m_isSelected = selected; }
    const std::shared_ptr<NSColor>& normalColor() const { return m_normalColor; }
    void setNormalColor(std::shared_ptr<NSColor> color) { m_normalColor = std::move(color); }
    const std::shared_ptr<NSColor>& selectedColor() const { return m_selectedColor; }
    void setSelectedColor(std::shared_ptr<NSColor> color) { m_selectedColor = std::move(color); }
    const std::shared_ptr<NSView>& circleView();

    // Animates the circle to the selected or normal look ("selectAnimation").
    void refreshSelection();

    void layout() override;

private:
    bool m_isSelected { false };
    std::shared_ptr<NSColor> m_normalColor;
    std::shared_ptr<NSColor> m_selectedColor;
    std::shared_ptr<NSView> m_circleView;
};
