#pragma once
// A component that shows a string: what widgets that write labels (a
// dropdown's caption and option rows, a slider's value text in a game screen)
// need from the Text component without depending on the text engine.

#include <string>

namespace orin::ui {

class ITextElement {
public:
    virtual ~ITextElement() = default;
    virtual const std::string& text() const = 0;
    virtual void SetText(std::string value) = 0;
};

}  // namespace orin::ui
