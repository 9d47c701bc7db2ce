#pragma once
// Sliding the composer to the right, past the "New chat" label that follows it, starts a new chat.
// The slide's machine: the resisted offset, the threshold at the label's width + 10 with a rigid
// impact on each crossing, and the commit. A drag that ends by lifting the finger past the
// threshold commits once the 0.1 s spring-back has run; a drag the system cancels starts nothing,
// since the user never let go past the label. Also the hint that shows the gesture. Main thread.
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"
#include "Platform/Haptics/HapticEngineType.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Vantrel {

class NewChatSlide {
public:
    using Tracker = std::function<void(const Analytics::AnalyticsEvent &,
                                       const std::optional<Analytics::AnalyticsProperties> &)>;

    struct Dependencies {
        std::shared_ptr<Platform::Haptics::HapticEngineType> haptics;
        // Where its events go.
        Tracker track;
        // Asks the owner for a new chat; nothing without one.
        std::function<void()> startNewChat;
        // Records that the user has used the gesture (the preference shown as "performed").
        std::function<void()> markPerformed;
    };

    // Where the composer and the label stand: both are moved by offset; the label also has an
    // opacity and, past the threshold, grows to 1.1.
    struct Frame {
        double offset = 0;
        double labelOpacity = 0;
        double labelScale = 1;
        bool operator==(const Frame &) const = default;
    };

    static constexpr double leftResistance = 20;
    static constexpr double rightResistance = 40;
    static constexpr std::chrono::milliseconds springBack{100};
    static constexpr std::chrono::milliseconds hintOut{400};
    static constexpr std::chrono::milliseconds hintSettle{1000};

    explicit NewChatSlide(Dependencies dependencies);

    static double threshold(double labelWidth) { return labelWidth + 10; }
    // The finger's horizontal travel x as the composer follows it in a view of width W: exactly
    // between 0 and the threshold T, at most 20 to the left and at most 40 past T, easing in.
    static double resisted(double x, double width, double threshold);

    // A drag begins: the label shows faintly.
    Frame begin(double labelWidth, double width);
    Frame move(double translation);
    // The drag ends: everything springs back over springBack, then springBackFinished().
    Frame release();
    Frame cancel();
    // Commits a release past the threshold: the event, the new chat, a rigid impact, the preference.
    void springBackFinished();

    bool pastThreshold() const { return pastThreshold_; }

    // The hint: out to the label's width + 40 over hintOut with the label fully shown, then (at
    // hintPeakReached) a rigid impact and a spring back to rest over hintSettle.
    Frame hintPeak(double labelWidth);
    Frame hintPeakReached();

private:
    Frame frame(double offset) const;

    Dependencies dependencies_;
    double threshold_ = 10;
    double width_ = 0;
    bool pastThreshold_ = false;
    bool commitPending_ = false;
};

} // namespace Vantrel
