#ifndef SOLVENAR_INIT_LOGBANNER_H
#define SOLVENAR_INIT_LOGBANNER_H

// Starts the debug log of a run: trims an oversized debug.log (unless -debug), then writes twenty
// empty lines, the version, the start-up time in UTC and the default and used data directories.
void WriteStartupBanner();

#endif // SOLVENAR_INIT_LOGBANNER_H
