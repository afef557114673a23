#pragma once

namespace lintora {

// Lets SIGTERM, SIGINT and SIGHUP end the program the way closing its windows does, so that the
// settings are still written when the desktop session ends, the terminal is closed or Ctrl+C is
// pressed. A window that refuses to close (a link check still running) keeps the program going; a
// second signal ends it at once. Call once, after the application object exists.
void closeWindowsOnTerminationSignals();

// Whether such a signal has closed the windows. One that comes while the program starts (a start-up
// message is showing) closes that message; the program then ends instead of entering its event loop.
bool terminationRequested();

} // namespace lintora
