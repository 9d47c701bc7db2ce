#pragma once
// How a process ends once main's own objects are gone. Some libraries cannot be torn down safely at
// exit: Qt 6.4's PulseAudio client (made by the first use of an audio device) disconnects from the
// sound server during library teardown without holding its main loop's lock, so its sound thread can
// abort the process (a libpulse assertion) after main has returned with success. A process that used
// such a library ends without library teardown instead.
namespace Platform {

// Marks that this process uses a library that must not be torn down at exit. Any thread.
void skipLibraryTeardownAtExit();

// main returns through this with its exit status, after its own objects were destroyed. When library
// teardown is to be skipped, flushes the standard streams, runs the leak check of a sanitizer build
// (which would otherwise run at exit) and ends the process with status; otherwise returns status.
int endProcess(int status);

// Ends the process by the signal's default action, as if the signal had never been handled: neither a
// handler nor the signal being blocked (inside its own handler) can put it off. Async-signal-safe.
[[noreturn]] void endProcessBySignal(int signal);

} // namespace Platform
