#pragma once
// Something that follows one conversation coordinator for as long as the login lasts (keeping the app
// awake while a reply streams, haptics, spoken announcements). Each is built around its coordinator,
// started when the coordinator is made and stopped when the coordinators are retired at logout.
// Main thread.

namespace Tarvik {

class ConversationObserver {
public:
    virtual ~ConversationObserver() = default;

    // Begins observing: subscribes to the coordinator it was built with.
    virtual void start() = 0;
    // Ends observing; nothing is delivered to the observer afterwards.
    virtual void stop() = 0;
};

} // namespace Tarvik
