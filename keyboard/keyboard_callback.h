#pragma once

#include <QString>

namespace tarvel::keyboard {

// Told the whole new text of a keyboard's field after every key that changed it.
class KeyboardCallback {
  public:
    virtual ~KeyboardCallback() = default;
    virtual void on_key(const QString& text) = 0;
};

}  // namespace tarvel::keyboard
