#pragma once

#include "Presenter.h"

#include <iostream>
#include <optional>
#include <ostream>
#include <string>

// A presenter for interactive runs: prints each dialog or menu and reads the answer, a line at a time,
// from an input descriptor (standard input by default). When the input ends or cannot be read (no
// terminal), it takes the default answer and says so: an alert's first button, a cancelled panel, a
// dismissed menu. Answers a panel would refuse are refused with the reason and asked again.
class ConsolePresenter final : public Presenter {
public:
    struct Options {
        // -1: no input at all; every dialog takes its default.
        int inputDescriptor { 0 };
        std::ostream* output { &std::cout };
    };
    ConsolePresenter();
    explicit ConsolePresenter(Options);

    AlertAnswer presentAlert(const AlertPresentation&) override;
    PanelAnswer presentPanel(const PanelPresentation&) override;
    MenuAnswer presentMenu(const MenuPresentation&) override;

private:
    // The next line without its end, or nullopt at the end of the input.
    std::optional<std::string> readLine();
    std::optional<std::string> ask(const std::string& prompt);
    std::ostream& out() { return *m_options.output; }

    Options m_options;
};
