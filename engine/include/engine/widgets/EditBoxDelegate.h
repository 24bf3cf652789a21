#pragma once
#include <string>

namespace engine {

class EditBox;

// What an edit box tells whoever follows its editing. Each does nothing
// unless overridden.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void onEditingBegan(EditBox*) {}
    virtual void onEditingEnded(EditBox*) {}
    virtual void onTextChanged(EditBox*, const std::string& /*text*/) {}
    virtual void onReturn(EditBox*) {}
};

}  // namespace engine
