#pragma once

class NSSavePanel;
class NSURL;

// What an open or save panel asks its delegate: whether an item may be chosen. An answer the delegate
// does not enable is taken as Cancel, as the user could not have picked it.
class NSOpenSavePanelDelegate {
public:
    virtual ~NSOpenSavePanelDelegate() = default;
    virtual bool panelShouldEnableURL(const NSSavePanel&, const NSURL&) { return true; }
};
