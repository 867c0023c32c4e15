#ifndef SOLVENAR_UTIL_THREADSAFETY_H
#define SOLVENAR_UTIL_THREADSAFETY_H

// Lock annotations for clang's thread-safety analysis (-Wthread-safety): GUARDED_BY(cs) on data
// that only a holder of cs may touch, EXCLUSIVE_LOCKS_REQUIRED(cs) on a function that expects its
// caller to hold cs, LOCKS_EXCLUDED(cs) on one that takes cs itself, ASSERT_EXCLUSIVE_LOCK(cs) on a check that the
// calling thread holds cs (the analysis then takes it as held). Other compilers ignore them.

#if defined(__clang__)
#define SOLVENAR_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define SOLVENAR_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) SOLVENAR_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY SOLVENAR_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) SOLVENAR_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) SOLVENAR_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRE(...) SOLVENAR_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) SOLVENAR_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) SOLVENAR_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUSIVE_LOCKS_REQUIRED(...) SOLVENAR_THREAD_ANNOTATION(exclusive_locks_required(__VA_ARGS__))
#define LOCKS_EXCLUDED(...) SOLVENAR_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ASSERT_EXCLUSIVE_LOCK(...) SOLVENAR_THREAD_ANNOTATION(assert_capability(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS SOLVENAR_THREAD_ANNOTATION(no_thread_safety_analysis)

#endif // SOLVENAR_UTIL_THREADSAFETY_H
