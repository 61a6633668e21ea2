#pragma once

#include "platform/gui/msgbox.h"

#include <QList>
#include <deque>

namespace tandoril::testing {

// Records every message box and answers from a queue (default: the box's default answer).
class RecordingPresenter final : public gui::MessagePresenter {
public:
    QList<gui::MessageRequest> shown;
    std::deque<int> answers;

    int present(const gui::MessageRequest& request) override {
        shown << request;
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        switch (request.kind) {
        case gui::BoxKind::YesNo:
            return 1;
        case gui::BoxKind::NoYes:
            return 0;
        case gui::BoxKind::Named:
            return request.defaultButton;
        default:
            return 1;
        }
    }
};

} // namespace tandoril::testing
