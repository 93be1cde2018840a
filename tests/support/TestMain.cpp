// tests/support/TestMain.cpp — the test binaries' main.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <new>

int main(int argc, char** argv) {
    // Each test runs in a process of its own, and the sanitizer build's leak checker stops every
    // thread at its exit. The thread pool's workers are only told to stop then, not waited for, and
    // a worker caught half torn down now and again kills the checker itself: they are waited for
    // here, after the last test.
    tbb::task_scheduler_handle workers{tbb::attach{}};
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    (void)tbb::finalize(workers, std::nothrow);
    return status;
}
