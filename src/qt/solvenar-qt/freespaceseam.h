#ifndef SOLVENAR_QT_SOLVENAR_QT_FREESPACESEAM_H
#define SOLVENAR_QT_SOLVENAR_QT_FREESPACESEAM_H

// For the process tests only: when the environment names a file in
// SOLVENAR_QT_TEST_FREE_SPACE_FILE, the free-space check reads the available bytes from that file
// (a decimal number) whenever it holds one, and asks the file system while it does not (absent,
// empty or anything else). Does nothing otherwise.
void InstallFreeSpaceSeam();

#endif // SOLVENAR_QT_SOLVENAR_QT_FREESPACESEAM_H
