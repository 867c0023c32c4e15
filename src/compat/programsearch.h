#ifndef SOLVENAR_COMPAT_PROGRAMSEARCH_H
#define SOLVENAR_COMPAT_PROGRAMSEARCH_H

// Where a helper program that the application starts by name is looked up.

#include <string>

// The executable regular file called name: first in appDirectory (the application's own folder),
// then in the directories of the PATH-style list searchPath, in order. Relative and empty list
// entries stand for the working directory and are skipped, so a file dropped into the working
// directory never runs. Returns the file's absolute path, or an empty string when none is found
// (also for an empty name or a name holding a "/").
std::string FindProgram(const std::string& name, const std::string& appDirectory,
                        const std::string& searchPath);

// FindProgram over the process's PATH (none when it is unset).
std::string FindProgramOnPath(const std::string& name, const std::string& appDirectory);

#endif // SOLVENAR_COMPAT_PROGRAMSEARCH_H
