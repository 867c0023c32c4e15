#ifndef SOLVENAR_TESTS_SCRIPT_FAILINGNEW_FAILINGNEW_H
#define SOLVENAR_TESTS_SCRIPT_FAILINGNEW_FAILINGNEW_H

// The global operator new of this test program, which can be told to fail one allocation.

namespace failingnew {

// Starts counting this thread's allocations from 0 and makes allocation nFailing throw
// std::bad_alloc; a negative nFailing lets every allocation through.
void Arm(long nFailing);
// Stops failing; gives the count of allocations since Arm.
long Disarm();

} // namespace failingnew

#endif // SOLVENAR_TESTS_SCRIPT_FAILINGNEW_FAILINGNEW_H
