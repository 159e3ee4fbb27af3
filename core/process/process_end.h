#pragma once

// Ends the process with `exitCode` once its exit-time destructors have run and the C
// streams are flushed and closed, as returning from the entry function does, but without
// the system's own process exit after that.
//
// Under Wine that exit first tells the server the process is gone, then runs the exit
// handlers of the host libraries behind the platform (the GL driver, the media framework,
// the sound system) while the system's threads in the process are still being stopped; the
// server kills a process that is still there half a second later, which a loaded machine
// overruns. Callers have released the device, their graphs and their sounds before: no
// library of the system needs its exit handlers run.
[[noreturn]] void EndProcess(int exitCode);
