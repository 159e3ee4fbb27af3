#pragma once

class QXI_SmartTiming;

// The oldest effect-drawn objects stored their own timings; they become a random timeline,
// made by its class name and set current. Each value (hundredths of a second) is set
// through its parameter: both ends of the off range, both ends of the on range, the first
// single duration and the fade length.
void InstallLegacyRandomTimeline(QXI_SmartTiming& timing, unsigned int off, unsigned int on,
                                 unsigned int first, unsigned int fade);
// The same with each of the timeline's six stored values given, in its archive order: the
// off range, the on range, the fade-in and the fade-out.
void InstallLegacyRandomTimeline(QXI_SmartTiming& timing, const unsigned int (&values)[6]);
