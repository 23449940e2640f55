#pragma once

#include "BaseViewController.h"

#include <memory>

class ContactBox;
class NSImage;
class NSStackView;

// The "Contact us" page: three boxes one above the other, user support and the users' group with a text and
// a link each, and the QR code of the product's news account with two lines beside it. Reads and writes no
// setting; the links open in the browser. Owned by the settings window's tab view; main thread.
class ContactUsViewController : public BaseViewController {
public:
    const std::shared_ptr<ContactBox>& box1();
    const std::shared_ptr<ContactBox>& box2();
    const std::shared_ptr<ContactBox>& box3();
    const std::shared_ptr<NSStackView>& stack1();
    const std::shared_ptr<NSStackView>& stack2();
    const std::shared_ptr<NSStackView>& stack3();

    // The QR code of the news account, 80 points square; none when the address cannot be encoded at that size.
    static std::shared_ptr<NSImage> qrCodeImage();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidLayout() override;

private:
    std::shared_ptr<ContactBox> m_box1, m_box2, m_box3;
    std::shared_ptr<NSStackView> m_stack1, m_stack2, m_stack3;
};
