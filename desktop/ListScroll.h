#pragma once
#include "engine/core/Geometry.h"

namespace engine {
class TableView;
}

// What the mouse wheel and the page keys scroll: the list the player sees,
// never one that a dialog or an overlay covers.
namespace listscroll {

// The list under worldPoint: the one that the front-most node drawn there
// belongs to; null when that node is not part of a list.
engine::TableView* listAt(const engine::Vec2& worldPoint);
// The front-most list that nothing covers at its centre, or null.
engine::TableView* frontList();

// How far one notch of the wheel and one page key move a list of the given
// height.
float wheelStep(float listHeight);
float pageStep(float listHeight);

}  // namespace listscroll
