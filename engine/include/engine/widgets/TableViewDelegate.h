#pragma once

namespace engine {

class TableView;
class TableViewCell;

// What a table view tells whoever follows it. Each does nothing unless
// overridden.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // A touch went down and up on the cell without dragging.
    virtual void onCellTapped(TableView*, TableViewCell*) {}
    // A touch went down on the cell; released ends it, as does a drag.
    virtual void onCellPressed(TableView*, TableViewCell*) {}
    virtual void onCellReleased(TableView*, TableViewCell*) {}
    // The cell left the view and is about to be dropped.
    virtual void onCellDropped(TableView*, TableViewCell*) {}
    virtual void onScrolled(TableView*) {}
};

}  // namespace engine
