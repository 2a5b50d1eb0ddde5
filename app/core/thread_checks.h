#pragma once
// Checks that a method runs on the thread it belongs to. Every class says in its comment which
// thread owns it; these macros make the claim hold at run time. A failed check prints where it
// failed and aborts: calling into the wrong thread is a programming error that would otherwise
// show up only as a rare race.
//
// Active in debug builds and whenever TARNEL_THREAD_CHECKS is defined (CMake option of the same
// name, on in every tree that builds the tests, so the suites run with the checks); compiled
// away otherwise.
//
//   TARNEL_ASSERT_THREAD(queue.isCurrentThread());  // any condition naming the owning thread
//   TARNEL_ASSERT_UI_THREAD();                      // the thread of the QCoreApplication

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(TARNEL_THREAD_CHECKS)
#define TARNEL_THREAD_CHECKS_ACTIVE 1
#else
#define TARNEL_THREAD_CHECKS_ACTIVE 0
#endif

namespace tarnel::thread_checks
{

[[noreturn]] inline void wrongThread(const char *expected, const char *function, const char *file, int line)
{
    std::fprintf(stderr, "TARNEL thread check failed: %s called off its thread (%s) at %s:%d\n", function,
                 expected, file, line);
    std::abort();
}

// The UI thread is the one the application object lives on; before there is one (tests that
// build the engine alone) every thread counts.
inline bool onUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace tarnel::thread_checks

#if TARNEL_THREAD_CHECKS_ACTIVE
#define TARNEL_ASSERT_THREAD(onOwningThread)                                                                 \
    do {                                                                                                     \
        if (!(onOwningThread))                                                                               \
            ::tarnel::thread_checks::wrongThread(#onOwningThread, __func__, __FILE__, __LINE__);             \
    } while (false)
#define TARNEL_ASSERT_UI_THREAD() TARNEL_ASSERT_THREAD(::tarnel::thread_checks::onUiThread())
#else
#define TARNEL_ASSERT_THREAD(onOwningThread)                                                                 \
    do {                                                                                                     \
    } while (false)
#define TARNEL_ASSERT_UI_THREAD()                                                                            \
    do {                                                                                                     \
    } while (false)
#endif
