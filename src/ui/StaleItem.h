#pragma once

// An item of the window that shows whether what it says is old: drawn faded while the panel's
// frames have stopped (TItemLooks), its text kept.
class TStaleItem {
public:
    virtual void SetStale(bool Stale) = 0;

protected:
    TStaleItem() = default;
    TStaleItem(const TStaleItem&) = default;
    TStaleItem& operator=(const TStaleItem&) = default;
    ~TStaleItem() = default;
};
