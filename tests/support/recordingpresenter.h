#pragma once

#include "platform/gui/msgbox.h"

#include <QList>
#include <deque>
#include <functional>

namespace tandoril::testing {

// Records every message box and answers from a queue (default: the box's default answer). `onShow`, when
// set, is called as each box shows (to look at what is on disk at that moment, say).
class RecordingPresenter final : public gui::MessagePresenter {
public:
    QList<gui::MessageRequest> shown;
    std::deque<int> answers;
    std::function<void(const gui::MessageRequest&)> onShow;

    int present(const gui::MessageRequest& request) override {
        shown << request;
        if (onShow)
            onShow(request);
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
