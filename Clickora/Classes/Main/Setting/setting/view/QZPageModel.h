#pragma once

#include <memory>
#include <string>

class NSView;

// One page of the guide: the name of its picture among the application's images and the step view shown under
// it. Shared by the guide's view controller and its page view; main thread.
class QZPageModel {
public:
    QZPageModel(std::string image, std::shared_ptr<NSView> stepView)
        : m_image(std::move(image))
        , m_stepView(std::move(stepView))
    {
    }

    const std::string& image() const { return m_image; }
    void setImage(std::string image) { m_image = std::move(image); }
    const std::shared_ptr<NSView>& stepView() const { return m_stepView; }
    void setStepView(std::shared_ptr<NSView> view) { m_stepView = std::move(view); }

private:
    std::string m_image;
    std::shared_ptr<NSView> m_stepView;
};
