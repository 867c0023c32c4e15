#ifndef SOLVENAR_COMPAT_FILES_H
#define SOLVENAR_COMPAT_FILES_H

#include <cstdio>
#include <string>

// Renames src to dest, atomically replacing an existing dest; true on success.
bool RenameReplacing(const char* pszSrc, const char* pszDest);

// Gives src the name dest, failing (errno EEXIST) when dest exists, even as a dangling link: with
// the kernel's no-replace rename, or else by a hard link to dest and the removal of src. On
// failure errno holds the reason and src keeps its name.
bool RenameNoReplace(const char* pszSrc, const char* pszDest);

// Commits the entries of a directory (a new or renamed file's name) to the disk.
bool SyncDirectory(const char* pszDirectory);

// Flushes the stream's C buffers and commits the file's data to the disk (fflush, then fsync);
// false when either fails, the data then possibly not on the disk.
bool CommitFileToDisk(FILE* file);

// Full path of the running program's executable, or the empty text.
std::string GetExecutablePath();

#endif // SOLVENAR_COMPAT_FILES_H
