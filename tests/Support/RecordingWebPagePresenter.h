#pragma once
// The in-app browser as tests see it: which pages were shown, how often one was closed, and the
// user's Cancel. Main thread.
#include "Platform/Web/WebPagePresenter.h"

#include <QList>

namespace TestSupport {

class RecordingWebPagePresenter final : public Platform::WebPagePresenter {
public:
    QList<QUrl> presented;
    int dismissals = 0;

    void present(const QUrl &url) override {
        presented.append(url);
        shown_ = true;
    }
    void dismiss() override {
        ++dismissals;
        shown_ = false;
    }
    bool isPresented() const override { return shown_; }
    // The user closed the page with Cancel.
    void cancel() { shown_ = false; }

private:
    bool shown_ = false;
};

} // namespace TestSupport
