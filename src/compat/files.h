#ifndef SOLVENAR_COMPAT_FILES_H
#define SOLVENAR_COMPAT_FILES_H

#include <cstdio>
#include <string>

// Renames src to dest, atomically replacing an existing dest; true on success.
bool RenameReplacing(const char* pszSrc, const char* pszDest);

// Flushes the stream's C buffers and commits the file's data to the disk (fflush, then fsync);
// false when either fails, the data then possibly not on the disk.
bool CommitFileToDisk(FILE* file);

// Full path of the running program's executable, or the empty text.
std::string GetExecutablePath();

#endif // SOLVENAR_COMPAT_FILES_H
