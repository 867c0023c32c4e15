#ifndef SOLVENAR_INIT_PIDFILE_H
#define SOLVENAR_INIT_PIDFILE_H

// Writes this process's id to GetPidFilePath and remembers that it did.
void WriteOwnPidFile();

// Removes the pid file only when this process wrote it and it still holds this process's id; a
// missing file or a failed removal is logged, never raised.
void RemoveOwnPidFile();

#endif // SOLVENAR_INIT_PIDFILE_H
