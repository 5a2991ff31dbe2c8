#pragma once

#include "platform/MessageBox.h"

#include <functional>
#include <string>
#include <vector>

struct RecordedBox {
    std::string text;
    std::string caption;
    unsigned type = 0;
};

// Records every box shown while it lives and answers each with OK, or with
// what `answer` says when it is set.
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
    {
        previous_ = SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned type) {
            boxes.push_back({text, caption, type});
            return answer ? answer(boxes.back()) : IDOK;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(previous_); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const RecordedBox& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    std::vector<RecordedBox> boxes;
    std::function<int(const RecordedBox&)> answer;

private:
    MessageBoxHandler previous_;
};
