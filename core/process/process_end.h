#pragma once

// Ends the process with `exitCode` once its exit-time destructors have run and the C
// streams are flushed, as returning from the entry function does, but without the system's
// own process exit after that.
//
// Under Wine that exit first tells the server the process is gone, then runs the exit
// handlers of the host libraries behind the platform (the GL driver, the media framework,
// the sound system) while the system's threads in the process are still being stopped; the
// server kills a process that is still there half a second later, which a loaded machine
// overruns. Callers have released the device, their graphs and their sounds before: no
// library of the system needs its exit handlers run.
[[noreturn]] void EndProcess(int exitCode);

// Ends the process with `exitCode` once `milliseconds` have passed, unless it has ended by
// then, without running anything of its own: a closed program whose release waits on the
// platform (a driver's lock, a media graph that does not stop) ends all the same. Nothing
// is written or flushed, so callers arm it once their files are in order.
void ArmExitDeadline(unsigned int milliseconds, int exitCode);
