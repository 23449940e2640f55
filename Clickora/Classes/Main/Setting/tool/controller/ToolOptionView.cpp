/*
 * Offers a tool's options in a pop-up button and shows a help button for service tools. Both
 * controls are added hidden, and showModel() decides from the current model which of them appear.
 * A choice goes the other way: optionChanged() writes the index into the model and then calls the
 * handler.
 */
#include "ToolOptionView.h"

#include "FontMacro.h"
#include "NSButton.h"
#include "NSControl+Extensions.h"
#include "NSPopUpButton.h"
#include "NSView+Frame.h"
#include "QZTool.h"
#include "Selector.h"
#include "ServiceToolModel.h"
#include "SettingPageLinks.h"

#include <limits>
#include <typeinfo>

using namespace ViewFrame;

namespace {

constexpr CGFloat kPopUpWidth = 180;

} // namespace

std::shared_ptr<ToolOptionView> ToolOptionView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<ToolOptionView>(Passkey {}, frame);
    view->addSubview(view->optionBtn());
    view->addSubview(view->helpBtn());
    return view;
}

ToolOptionView::ToolOptionView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const SelectorTable* ToolOptionView::selectorTable() const
{
    // The table is built once and shared by all instances; its name must match the action string
    // set in optionBtn().
    static const SelectorTable table(
        NSView::selectorTable(), { SelectorTable::action("optionChanged:", &ToolOptionView::optionChanged) });
    return &table;
}

const std::shared_ptr<NSPopUpButton>& ToolOptionView::optionBtn()
{
    if (!m_optionBtn) {
        m_optionBtn = makeObject<NSPopUpButton>();
        m_optionBtn->setControlSize(NSControlSize::regular);
        m_optionBtn->setHidden(true);
        m_optionBtn->setFont(Font(12));
        // shared_from_this() needs an existing shared owner, which is why withFrame() creates the
        // controls after make_shared and the constructor does not.
        m_optionBtn->setTarget(shared_from_this());
        m_optionBtn->setAction("optionChanged:");
    }
    return m_optionBtn;
}

const std::shared_ptr<NSButton>& ToolOptionView::helpBtn()
{
    if (!m_helpBtn) {
        // It gets no target or action, since the closure set below handles the click. That closure
        // captures nothing, so it creates no ownership cycle.
        m_helpBtn = NSButton::buttonWithTitle("", nullptr, std::nullopt);
        m_helpBtn->setBezelStyle(NSBezelStyle::helpButton);
        m_helpBtn->setHidden(true);
        m_helpBtn->setControlSize(NSControlSize::small);
        setClickedHandler(*m_helpBtn, [](NSControl&) { openUrl(kServiceToolsHelpURL); });
    }
    return m_helpBtn;
}

void ToolOptionView::showModel()
{
    auto options = m_model ? m_model->options() : std::nullopt;
    auto& popUp = *optionBtn();
    // The same pop-up serves one model after another, so the former titles must go before new ones
    // are added.
    popUp.removeAllItems();
    // Without a model, options is empty and the first test ends the evaluation before m_model is
    // dereferenced. A tool without a stored index hides the pop-up even when it has options.
    if (!options || options->empty() || !m_model->selectOptionIndex()) {
        popUp.setHidden(true);
    } else {
        popUp.setHidden(false);
        popUp.addItemsWithTitles(*options);
        // A stored index outside the list selects nothing rather than a wrong option.
        auto index = *m_model->selectOptionIndex();
        // With three options, 0 to 2 are selected, while 3 or -2 becomes -1, meaning no selection.
        // The size is cast to a signed type to match the stored index.
        popUp.selectItemAtIndex(index >= 0 && index < std::int64_t(options->size()) ? long(index) : -1);
    }
    // The null test has to come first, because the typeid expression dereferences the model. Only
    // the exact class ServiceToolModel shows the button.
    helpBtn()->setHidden(!m_model || typeid(*m_model) != typeid(ServiceToolModel));
}

void ToolOptionView::optionChanged(const NSObjectRef&)
{
    if (!m_model)
        return;
    // The pop-up reports -1 when nothing is selected, which is stored as no index instead of a
    // negative one.
    long index = optionBtn()->indexOfSelectedItem();
    m_model->setSelectOptionIndex(index < 0 ? std::nullopt : std::optional<std::int64_t>(index));
    // Called after the index is stored, so the handler sees the new choice; the copy survives a
    // handler that replaces itself.
    if (auto handler = m_changedHandler)
        handler(m_model);
}

void ToolOptionView::layout()
{
    NSView::layout();
    auto half = bounds().size.height / 2;
    fitSize(*optionBtn(), std::numeric_limits<CGFloat>::max());
    // The fit above settles the height; the width is then fixed, so the pop-up does not change
    // with the length of its titles.
    setWidth(*optionBtn(), kPopUpWidth);
    setX(*optionBtn(), 0);
    setCenterY(*optionBtn(), half);
    fitSize(*helpBtn(), std::numeric_limits<CGFloat>::max());
    setX(*helpBtn(), 0);
    // Centring comes after fitting because it depends on the final height: a button 20 points high
    // in a 30-point row starts at y = 5.
    setCenterY(*helpBtn(), half);
}
