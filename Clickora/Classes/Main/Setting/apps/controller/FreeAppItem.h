#pragma once

#include "FreeAppModel.h"
#include "NSCollectionViewItem.h"

#include <memory>
#include <string>

class NSFont;
class NSImageView;
class NSTextField;

// A card of the Free Apps page: the product's logo, its name and its wrapping description, the text block
// centred vertically beside the logo. Made and reused by the page's collection view; main thread.
class FreeAppItem : public NSCollectionViewItem {
public:
    static const std::string& identifier();

    const FreeAppModelRef& model() const { return m_model; }
    // Shows the record (a reused card shows nothing of its previous one; none empties it). A logo that cannot be
    // loaded leaves the icon empty.
    void setModel(FreeAppModelRef model);

    const std::shared_ptr<NSImageView>& iconView();
    const std::shared_ptr<NSTextField>& nameLabel();
    const std::shared_ptr<NSTextField>& descLabel();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;

private:
    FreeAppModelRef m_model;
    std::shared_ptr<NSImageView> m_iconView;
    std::shared_ptr<NSTextField> m_nameLabel;
    std::shared_ptr<NSTextField> m_descLabel;
};

// The fonts of a card's name and description, made once and shared by every card.
const std::shared_ptr<NSFont>& FreeAppNameFont();
const std::shared_ptr<NSFont>& FreeAppDescFont();
