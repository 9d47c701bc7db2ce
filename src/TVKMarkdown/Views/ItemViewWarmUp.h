#pragma once
// Readies the Markdown views before their first reply. The first item view of each kind costs tens of
// milliseconds once per process (its QML code set up, the controls it uses, the code font); made while
// a reply streams in, that is a frame the user sees stall. The warm-up makes, off the screen, one item
// view of each kind in turn, a kind per turn of the event loop, so no frame waits for more than one
// of them, and drops each in the next turn. Main thread.
#include <functional>

class QQmlEngine;

namespace TVKMarkdown {

// Starts the warm-up in `engine`, once per process. `ready` runs once it is done: in a later turn of
// the event loop (unless the engine goes first), or at once when it was done before.
void warmUpItemViews(QQmlEngine *engine, std::function<void()> ready = {});

} // namespace TVKMarkdown
