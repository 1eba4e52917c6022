// Turns SIGINT and SIGTERM into a request to end the run as a quit does: the handler only notes
// the signal, and the frame loop, which asks `Received` every frame, ends the run, so that what
// a normal end writes (the dump, the WAV) is still written.
//
// Main thread only; one at a time, for as long as the run. The handlers do not restart
// interrupted reads, so a run waiting on the terminal sees the signal at once; a second signal of
// the same kind ends the program straight away, as a user pressing Ctrl-C twice expects.
#pragma once

#include <csignal>

namespace app {

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // The signal received since the handlers were installed (the first, when more came), or 0.
    static int Received();
    // Its name, "SIGINT" or "SIGTERM".
    static const char* Name(int signal);

private:
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
};

} // namespace app
