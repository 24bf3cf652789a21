#pragma once
#include "engine/core/Geometry.h"

namespace engine {

class TableView;
class TableViewCell;

// What a table view shows: how many rows, how tall each is, and each row's
// cell when it comes into view.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long cellCount(TableView* table) = 0;
    virtual Size sizeOfCell(TableView* table, long index) = 0;
    // A new cell, autoreleased; the view holds it while it is in view.
    virtual TableViewCell* makeCell(TableView* table, long index) = 0;
};

}  // namespace engine
