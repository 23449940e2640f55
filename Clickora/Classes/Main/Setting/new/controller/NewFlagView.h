#pragma once

#include "NSView.h"
#include "NewFileModel.h"

#include <functional>
#include <memory>

class NSButton;

// A New File table cell of one check box for a flag of the template; the page sets its state. A click writes
// the flag into the template and reports it; without a template nothing happens. Owned by its table row;
// main thread.
class NewFlagView : public NSView {
public:
    using ChangedHandler = std::function<void(const NewFileModelRef&)>;

    const NewFileModelRef& model() const { return m_model; }
    void setModel(NewFileModelRef model) { m_model = std::move(model); }
    const ChangedHandler& changedHandler() const { return m_changedHandler; }
    void setChangedHandler(ChangedHandler handler) { m_changedHandler = std::move(handler); }

    void checkBoxChanged(const NSObjectRef& sender);
    const std::shared_ptr<NSButton>& checkBtn();

    const SelectorTable* selectorTable() const override;

protected:
    explicit NewFlagView(const NSRect& frame);
    virtual void storeFlag(NewFileModel&, bool on) = 0;

private:
    NewFileModelRef m_model;
    ChangedHandler m_changedHandler;
    std::shared_ptr<NSButton> m_checkBtn;
};

// The enable column: the template's `enable`, the box at the cell's left edge.
class NewCheckView : public NewFlagView {
    struct Passkey { };

public:
    static const std::string& identifier();
    static std::shared_ptr<NewCheckView> withFrame(const NSRect& frame = {});
    NewCheckView(Passkey, const NSRect& frame);
    void layout() override;

protected:
    void storeFlag(NewFileModel& model, bool on) override { model.setEnable(on); }
};

// The "Main Menu" column: the template's `mainMenu`, the box centred in the cell.
class NewMainMenuView : public NewFlagView {
    struct Passkey { };

public:
    static const std::string& identifier();
    static std::shared_ptr<NewMainMenuView> withFrame(const NSRect& frame = {});
    NewMainMenuView(Passkey, const NSRect& frame);
    void layout() override;

protected:
    void storeFlag(NewFileModel& model, bool on) override { model.setMainMenu(on); }
};
