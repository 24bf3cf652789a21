#pragma once
#include "engine/scene/Node.h"

namespace engine {

// A row of a table view; the view sets its index and its place in the rows.
class TableViewCell : public Node {
public:
    static TableViewCell* create();
    long getIndex() const { return m_index; }
    void setIndex(long index) { m_index = index; }
    const char* getTypeName() const override { return "TableViewCell"; }

private:
    long m_index = -1;
};

}  // namespace engine
