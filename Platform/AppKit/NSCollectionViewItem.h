#pragma once

#include "NSIndexPath.h"
#include "NSViewController.h"
#include "Value.h"

class NSCollectionView;
class NSImageView;
class NSTextField;

enum class NSCollectionViewItemHighlightState { none = 0, forSelection = 1, forDeselection = 2, asDropTarget = 3 };

// The controller of one collection-view element: its view, selection and highlight, a represented value and
// optional image view and text field outlets. Made by the data source (usually through
// makeItemWithIdentifier) and held by the collection view while shown. Main thread only.
class NSCollectionViewItem : public NSViewController {
public:
    NSCollectionViewItem() = default;

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    NSCollectionViewItemHighlightState highlightState() const { return m_highlightState; }
    virtual void setHighlightState(NSCollectionViewItemHighlightState state) { m_highlightState = state; }
    const Value& representedObject() const { return m_representedObject; }
    void setRepresentedObject(Value value) { m_representedObject = std::move(value); }
    const std::shared_ptr<NSImageView>& imageView() const { return m_imageView; }
    void setImageView(std::shared_ptr<NSImageView> view) { m_imageView = std::move(view); }
    const std::shared_ptr<NSTextField>& textField() const { return m_textField; }
    void setTextField(std::shared_ptr<NSTextField> field) { m_textField = std::move(field); }
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    std::shared_ptr<NSCollectionView> collectionView() const { return m_collectionView.lock(); }
    void setCollectionView(const std::shared_ptr<NSCollectionView>& view) { m_collectionView = view; }

    // Called before the collection view gives the item out again from its reuse pool.
    virtual void prepareForReuse() { }

private:
    Value m_representedObject;
    std::shared_ptr<NSImageView> m_imageView;
    std::shared_ptr<NSTextField> m_textField;
    std::string m_identifier;
    std::weak_ptr<NSCollectionView> m_collectionView;
    NSCollectionViewItemHighlightState m_highlightState { NSCollectionViewItemHighlightState::none };
    bool m_selected { false };
};

using NSCollectionViewItemRef = std::shared_ptr<NSCollectionViewItem>;
